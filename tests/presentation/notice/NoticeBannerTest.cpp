/*
 * Checks that the notice banner shows posted problems as one line of text and hides when none
 * remain. Each test builds a window from kWindow that holds a single NoticeBanner. NoticeLine is a
 * shared store, reset before and after every test so notices never carry over between tests. The
 * banner's text is read through its child item named noticeText.
 */
#include "core/notices/NoticeLine.h"

#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

constexpr const char* kWindow = R"(
import QtQuick
import QtQuick.Window
import Tandrel.Presentation
Window {
    width: 960; height: 600; visible: true
    NoticeBanner { objectName: "banner"; anchors.bottom: parent.bottom; anchors.left: parent.left; anchors.right: parent.right }
}
)";

class NoticeBannerTest : public QmlScreenTest {
protected:
    void SetUp() override { NoticeLine::reset(); }
    void TearDown() override { NoticeLine::reset(); }

    QString shownText() const
    {
        // Returns an empty string when the noticeText item is missing, so a check on the text
        // fails instead of dereferencing null.
        auto* text = findItem(window->contentItem(), QStringLiteral("noticeText"));
        return text ? text->property("text").toString() : QString();
    }
};

TEST_F(NoticeBannerTest, AProblemPostedBeforeTheWindowShowsAsOneLine)
{
    // Posted before the window exists, so the banner must pick up a notice that is already present
    // when it is created.
    NoticeLine::post("chat-store", "Chat history cannot be saved on this computer (see the log)");
    ASSERT_TRUE(showWindow(kWindow, "NoticeWindow.qml"));
    auto* banner = item("banner");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_GT(banner->height(), 0);
    EXPECT_EQ(shownText(), "Chat history cannot be saved on this computer (see the log)");
    auto* text = findItem(window->contentItem(), QStringLiteral("noticeText"));
    // A lineCount of 1 shows that the long message is not wrapped.
    EXPECT_EQ(text->property("lineCount").toInt(), 1);
    screenshot("notice_banner.png");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(NoticeBannerTest, TheLineFollowsProblemsThatComeAndGoAndHidesWithoutThem)
{
    ASSERT_TRUE(showWindow(kWindow, "NoticeWindow.qml"));
    auto* banner = item("banner");
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isVisible()) << "nothing to tell";

    NoticeLine::post("configuration", "Part of the configuration could not be read");
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
    NoticeLine::post("chat-store", "Chat history cannot be saved");
    ASSERT_TRUE(waitUntil([&] { return shownText().contains("Chat history"); }));
    // With two notices posted, the text holds both, and the one posted first stays at the front.
    EXPECT_TRUE(shownText().startsWith("Part of the configuration")) << shownText().toStdString();

    NoticeLine::withdraw("configuration");
    NoticeLine::withdraw("chat-store");
    // The banner hides only after both sources are withdrawn, and then it takes no height.
    ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
    EXPECT_EQ(banner->height(), 0);
}

} // namespace
