#include "presentation/PresentationModule.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tandrel;

namespace {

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
            desktopShell: shellPage
        })
    }
    Component { id: authPage; Item { objectName: "auth" } }
    Component {
        id: shellPage
        Item {
            objectName: "shell"
            QuickNavigationContainer { objectName: "quickNavigation"; x: 20; y: 20; iconSize: 32 }
            RouterOutlet {
                objectName: "desktopOutlet"
                y: 100; width: 960; height: 500
                navigator: "desktop"
                pages: ({ talk: talkPage, text: textPage })
            }
        }
    }
    Component { id: talkPage; Item { objectName: "talk" } }
    Component { id: textPage; Item { objectName: "text" } }
}
)";

class RouterOutletTest : public tandrel::test::QmlScreenTest {
protected:
    void SetUp() override
    {
        RouterConfigurator::setCurrent(&configurator);
        ASSERT_TRUE(showWindow(kShell, "RouterOutlet.qml"));
        controller = navigationController();
        ASSERT_TRUE(controller);
    }
    void TearDown() override
    {
        window.reset();
        RouterConfigurator::setCurrent(nullptr);
    }
    QQuickItem* page(const char* outlet)
    {
        auto* item = window->findChild<QQuickItem*>(outlet);
        return item ? item->property("page").value<QQuickItem*>() : nullptr;
    }

    RouterConfigurator configurator{{}};
    NavigationController* controller = nullptr;
};

TEST_F(RouterOutletTest, TalkAndTextShareOneShellFrame)
{
    QPointer<QQuickItem> shell = page("rootOutlet");
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->objectName(), "shell");
    EXPECT_EQ(page("desktopOutlet")->objectName(), "talk");

    controller->navigate({"text"});
    EXPECT_EQ(page("rootOutlet"), shell.data());
    EXPECT_EQ(page("desktopOutlet")->objectName(), "text");

    controller->navigate({"auth"});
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
    EXPECT_EQ(controller->location(), "/talk");
    EXPECT_TRUE(warnings.join("\n").contains("Route text does not take query parameters"));
    EXPECT_TRUE(log.contains("Route text does not take query parameters"));
}

} // namespace
