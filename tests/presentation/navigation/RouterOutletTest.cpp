#include "presentation/PresentationModule.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/navigation/NavigationController.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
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

class RouterOutletTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RouterConfigurator::setCurrent(&configurator);
        addPresentationModule(engine);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const auto& w : list)
                warnings << w.toString();
        });
        QQmlComponent component(&engine);
        component.setData(kShell, QUrl::fromLocalFile(QDir::temp().filePath("RouterOutlet.qml")));
        tandrel::test::waitUntil([&] { return !component.isLoading(); });
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        controller = engine.singletonInstance<NavigationController*>(
            qmlTypeId("Tandrel.Presentation", 1, 0, "NavigationController"));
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
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    NavigationController* controller = nullptr;
    QStringList warnings;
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
    const QPointF centre = textIcon->mapToScene(QPointF(textIcon->width() / 2, textIcon->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(controller->location(), "/text");
    EXPECT_EQ(page("desktopOutlet")->objectName(), "text");
    EXPECT_TRUE(textIcon->property("selected").toBool());
}

TEST_F(RouterOutletTest, ABadNavigationFromQmlIsAQmlErrorAndALogLine)
{
    tandrel::test::LogCapture log;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Tandrel.Presentation
Item { Component.onCompleted: NavigationController.navigate(["text"], { useAnimation: false }) }
)",
                      QUrl::fromLocalFile(QDir::temp().filePath("BadNavigation.qml")));
    tandrel::test::waitUntil([&] { return !component.isLoading(); });
    std::unique_ptr<QObject> item(component.create());
    EXPECT_EQ(controller->location(), "/talk");
    EXPECT_TRUE(warnings.join("\n").contains("Route text does not take query parameters"));
    EXPECT_TRUE(log.contains("Route text does not take query parameters"));
}

} // namespace
