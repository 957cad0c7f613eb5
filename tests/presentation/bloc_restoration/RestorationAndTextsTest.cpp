/*
 * Checks two things the presentation module exposes to QML. The first is the restoration view,
 * which lays out its child as given and starts with its default id, a pending first restore and no
 * subscriptions. The second is TranslationProvider, whose lookups return plain or rich texts and
 * report a missing key as a QML warning and a log line. Each test loads a QML string into an
 * engine that has the module added and its warnings collected.
 */
#include "presentation/PresentationModule.h"
#include "presentation/bloc_restoration/BlocRestorationWidget.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>

using namespace tandrel;

namespace {

class RootQml : public ::testing::Test {
protected:
    void SetUp() override
    {
        addPresentationModule(engine);
        tandrel::test::collectWarnings(engine, warnings);
    }
    std::unique_ptr<QObject> load(const char* qml)
    {
        // The caller owns the loaded root.
        std::unique_ptr<QObject> object;
        EXPECT_TRUE(tandrel::test::createFromQml(engine, qml, "Root.qml", object));
        return object;
    }
    QQmlEngine engine;
    QStringList warnings;
};

// The child fills the view, so its size of 100 by 50 shows that the view passed its own size
// through untouched.
TEST_F(RootQml, TheRestorationViewShowsItsChildUnchanged)
{
    auto root = load(R"(
import QtQuick
import Tandrel.Presentation
BlocRestorationWidget {
    width: 100; height: 50
    Rectangle { objectName: "child"; anchors.fill: parent }
}
)");
    auto* restoration = qobject_cast<BlocRestorationWidget*>(root.get());
    ASSERT_TRUE(restoration);
    EXPECT_EQ(restoration->restorationId(), "root_restoration_id");
    EXPECT_TRUE(restoration->firstRestorePending());
    EXPECT_EQ(restoration->stateSubscriptionCount(), 0u);
    auto* child = restoration->findChild<QQuickItem*>("child");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->size(), QSizeF(100, 50));
}

// Keys match only by exact case: TextToMe differs from textToMe in its first letter and finds
// nothing. That property gets an empty string, and the error text reaches both the warnings and
// the log.
TEST_F(RootQml, TextsReachQmlAndAWrongKeyIsAQmlError)
{
    tandrel::test::LogCapture log;
    auto root = load(R"(
import QtQuick
import Tandrel.Presentation
Item {
    property string placeholder: TranslationProvider.text("textToMe.messageInputPlaceholder")
    property var rich: TranslationProvider.rich("auth.login.signUp")
    property string wrong: TranslationProvider.text("TextToMe.messageInputPlaceholder")
}
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("placeholder").toString(), "Type a message...");
    // A rich text arrives as a map holding the text before the link, the link's own text and the
    // builder name.
    const auto rich = root->property("rich").toMap();
    EXPECT_EQ(rich.value("before").toString(), "Dont have an account? ");
    EXPECT_EQ(rich.value("part").toString(), "Sign Up");
    EXPECT_EQ(rich.value("builder").toString(), "signUp");
    EXPECT_EQ(root->property("wrong").toString(), "");
    EXPECT_TRUE(warnings.join("\n").contains("No plain text for key TextToMe.messageInputPlaceholder"));
    EXPECT_TRUE(log.contains("No plain text for key TextToMe.messageInputPlaceholder"));
}

} // namespace
