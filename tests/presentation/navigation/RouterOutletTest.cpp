/*
 * Drives QML RouterOutlet items through NavigationController in a window with nested outlets for
 * the root, desktop and settings navigators, each mapping page names to components. Tests navigate
 * or pop, then find an outlet by objectName and read its page property. They check which page
 * items survive a move, the visibility, stacking and slide position of the slots that hold them,
 * and the errors for a missing page or a bad query sent from QML. SetUp makes the fixture's
 * configurator current before the window is shown, and TearDown drops the window before clearing
 * it.
 */
#include "presentation/PresentationModule.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tandrel;

namespace {

// Pages are plain items identified by objectName. The auth page's typed property lets a test show
// that the same page instance comes back after a pop. The shell and settings frames each hold the
// outlet of the next navigator down.
const char* kShell = R"(
import QtQuick
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    RouterOutlet {
        objectName: "rootOutlet"
        anchors.fill: parent
        navigator: "root"
        pages: ({
            auth: authPage,
            signUp: signUpPage,
            desktopShell: shellPage
        })
    }
    Component { id: authPage; Item { objectName: "auth"; property string typed } }
    Component { id: signUpPage; Item { objectName: "signUp" } }
    Component {
        id: shellPage
        Item {
            objectName: "shell"
            QuickNavigationContainer { objectName: "quickNavigation"; x: 20; y: 20; iconSize: 32 }
            RouterOutlet {
                objectName: "desktopOutlet"
                y: 100; width: 960; height: 500
                navigator: "desktop"
                pages: ({ talk: talkPage, text: textPage, settingsShell: settingsPage })
            }
        }
    }
    Component {
        id: settingsPage
        Item {
            objectName: "settingsFrame"
            RouterOutlet {
                objectName: "settingsOutlet"
                anchors.fill: parent
                navigator: "settings"
                pages: ({ audioSettings: audioPage, deviceSettings: devicePage })
            }
        }
    }
    Component { id: audioPage; Item { objectName: "audio" } }
    Component { id: devicePage; Item { objectName: "device" } }
    Component { id: talkPage; Item { objectName: "talk" } }
    Component { id: textPage; Item { objectName: "text" } }
}
)";

class RouterOutletTest : public tandrel::test::QmlScreenTest {
protected:
    void SetUp() override
    {
        // Set before the window is shown and cleared only after the window is dropped, so this
        // configurator is current for the window's whole life.
        RouterConfigurator::setCurrent(&configurator);
        ASSERT_TRUE(showWindow(kShell, "RouterOutlet.qml"));
        controller = navigationController();
        ASSERT_TRUE(controller);
    }
    void TearDown() override
    {
        // The window goes first, so its outlets are destroyed while the configurator is still
        // current.
        window.reset();
        RouterConfigurator::setCurrent(nullptr);
    }
    QQuickItem* page(const char* outlet)
    {
        // Pages that went are deleted later: let that happen, so only living outlets are found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* item = window->findChild<QQuickItem*>(outlet);
        // Null when the outlet is not found or holds no page.
        return item ? item->property("page").value<QQuickItem*>() : nullptr;
    }

    // Whether the item went: QML's destroy() deletes later, which only a running loop does.
    static bool gone(const QPointer<QQuickItem>& item)
    {
        // False when the item is still alive once waitUntil gives up. Each poll flushes deferred
        // deletes, and QPointer turns null once the item is deleted.
        return tandrel::test::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return item.isNull();
        });
    }
    // The slot a page sits in: what slides and what is hidden while covered.
    QQuickItem* slotOf(const char* outlet) { return page(outlet) ? page(outlet)->parentItem() : nullptr; }

    // Empty observer list: these tests read page items, not navigator events.
    RouterConfigurator configurator{{}};
    NavigationController* controller = nullptr;
};

TEST_F(RouterOutletTest, APushedPageLiesAboveItsParentAndBackShowsTheSameParent)
{
    // The typed text set on sign-in must survive the push and the pop below, which shows the page
    // was kept and not rebuilt.
    controller->navigate({"auth"});
    QPointer<QQuickItem> signIn = page("rootOutlet");
    ASSERT_TRUE(signIn);
    signIn->setProperty("typed", "jane@");

    controller->navigate({"auth", "signUp"});
    EXPECT_EQ(page("rootOutlet")->objectName(), "signUp");
    ASSERT_TRUE(signIn) << "the parent page went";
    EXPECT_FALSE(signIn->parentItem()->isVisible());
    // The covered page's slot is hidden and lies below the new slot in z.
    EXPECT_LT(signIn->parentItem()->z(), slotOf("rootOutlet")->z());
    // A plain route's page appears in place.
    EXPECT_EQ(slotOf("rootOutlet")->y(), 0);

    QPointer<QQuickItem> signUp = page("rootOutlet");
    EXPECT_TRUE(controller->pop());
    EXPECT_EQ(page("rootOutlet"), signIn.data());
    EXPECT_TRUE(signIn->parentItem()->isVisible());
    EXPECT_EQ(signIn->property("typed").toString(), "jane@");
    // Popping deletes the sign-up page, and the sign-in item it covered is shown again.
    EXPECT_TRUE(gone(signUp));

    // A deep link builds the parent below the child.
    controller->navigate({"talk"});
    controller->navigate({"auth", "signUp"});
    auto* outlet = window->findChild<QQuickItem*>("rootOutlet");
    // Counts only the outlet's children that have a pageKey property, which are the page slots.
    // After the deep link there must be two slots: auth built below signUp.
    auto slotCount = [outlet] {
        int count = 0;
        for (auto* child : outlet->childItems())
            count += child->property("pageKey").isValid() ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(tandrel::test::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return slotCount() == 2;
    })) << slotCount();
    EXPECT_TRUE(controller->pop());
    EXPECT_EQ(page("rootOutlet")->objectName(), "auth");
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

TEST_F(RouterOutletTest, OnlyTheEnteringShellSlidesAndThePageItCoversStaysUnderIt)
{
    controller->navigate({"auth"});
    QPointer<QQuickItem> signIn = page("rootOutlet");
    controller->navigate({"talk"});
    auto* shellSlot = slotOf("rootOutlet");
    ASSERT_TRUE(shellSlot);
    // The shell slot starts below its final position and slides up to y 0. The sign-in slot stays
    // visible under it during the slide and is deleted after the slide ends.
    EXPECT_GT(shellSlot->y(), 0) << "the desktop frame enters with the slide";
    // Under the sliding frame the window shows the page it replaces, not its own background.
    ASSERT_TRUE(signIn);
    EXPECT_TRUE(signIn->parentItem()->isVisible());
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return shellSlot->y() == 0; }));
    EXPECT_TRUE(gone(signIn));

    // Inside the frame, pages change in place; the frame stays.
    QPointer<QQuickItem> shell = page("rootOutlet");
    // Each of these routes lives inside the shell, so the root page stays the same item and the
    // desktop and settings slots sit at y 0 with no slide.
    for (const char* route : {"text", "deviceSettings", "audioSettings", "talk"}) {
        controller->navigate({route});
        EXPECT_EQ(page("rootOutlet"), shell.data()) << route;
        ASSERT_TRUE(slotOf("desktopOutlet")) << route;
        EXPECT_EQ(slotOf("desktopOutlet")->y(), 0) << route;
        if (auto* settings = page("settingsOutlet"))
            EXPECT_EQ(settings->parentItem()->y(), 0) << route;
    }
}

TEST_F(RouterOutletTest, TheSettingsFrameStaysWhileItsPagesChange)
{
    // Audio and device settings share one settings frame, and leaving for talk deletes it.
    controller->navigate({"audioSettings"});
    QPointer<QQuickItem> frame = page("desktopOutlet");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->objectName(), "settingsFrame");
    controller->navigate({"deviceSettings"});
    EXPECT_EQ(page("desktopOutlet"), frame.data());
    EXPECT_EQ(page("settingsOutlet")->objectName(), "device");
    controller->navigate({"talk"});
    EXPECT_TRUE(gone(frame));
}

// qInstallMessageHandler takes a plain function pointer, so the capture-less lambda reaches the
// local list through this global. It is reset to null afterwards.
QStringList* errorLines = nullptr;

TEST_F(RouterOutletTest, APageNameWithoutAPageIsAnError)
{
    QStringList lines;
    errorLines = &lines;
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg && errorLines)
            *errorLines << text;
    });
    auto* outlet = window->findChild<QQuickItem*>("desktopOutlet");
    // An empty pages map leaves "text" with no component, so the outlet must log a critical
    // message naming the page and the navigator. The previous handler is restored before the
    // assertion.
    outlet->setProperty("pages", QVariantMap{});
    controller->navigate({"text"});
    qInstallMessageHandler(previous);
    errorLines = nullptr;
    EXPECT_TRUE(lines.join("\n").contains("No page named text in the desktop navigator")) << qPrintable(lines.join("\n"));
}

TEST_F(RouterOutletTest, TalkAndTextShareOneShellFrame)
{
    // The fixture starts at /talk: the shell is on the root outlet and talk is in the desktop
    // outlet.
    QPointer<QQuickItem> shell = page("rootOutlet");
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->objectName(), "shell");
    EXPECT_EQ(page("desktopOutlet")->objectName(), "talk");

    controller->navigate({"text"});
    EXPECT_EQ(page("rootOutlet"), shell.data());
    EXPECT_EQ(page("desktopOutlet")->objectName(), "text");

    controller->navigate({"auth"});
    // Leaving for auth either deletes the shell or replaces it on the root outlet.
    EXPECT_TRUE(shell.isNull() || page("rootOutlet") != shell.data());
    EXPECT_EQ(page("rootOutlet")->objectName(), "auth");
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

TEST_F(RouterOutletTest, TheQuickNavigationStripNavigatesOnClick)
{
    auto* strip = window->findChild<QQuickItem*>("quickNavigation");
    ASSERT_TRUE(strip);
    // The third icon is "text_me".
    auto* row = strip->childItems().first();
    auto* textIcon = row->childItems().at(2);
    click(textIcon);
    EXPECT_EQ(controller->location(), "/text");
    EXPECT_EQ(page("desktopOutlet")->objectName(), "text");
    // The click navigates to /text and marks that icon selected.
    EXPECT_TRUE(textIcon->property("selected").toBool());
}

TEST_F(RouterOutletTest, ABadNavigationFromQmlIsAQmlErrorAndALogLine)
{
    tandrel::test::LogCapture log;
    std::unique_ptr<QObject> object;
    (void)tandrel::test::createFromQml(engine, R"(
import QtQuick
import Tandrel.Presentation
Item { Component.onCompleted: NavigationController.navigate(["text"], { useAnimation: false }) }
)",
                                       "BadNavigation.qml", object);
    // Text takes no query, so the call from QML fails and the location stays /talk. The message
    // reaches both the QML warnings and the log.
    EXPECT_EQ(controller->location(), "/talk");
    EXPECT_TRUE(warnings.join("\n").contains("Route text does not take query parameters"));
    EXPECT_TRUE(log.contains("Route text does not take query parameters"));
}

} // namespace
