#include "entry/MainWindow.h"

#include "core/async/Delay.h"
#include "core/di/Dependencies.h"
#include "entry/AppDependenciesManagementDelegate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <memory>

TEST(MainWindow, OpensAt960By600WithTheApplicationName)
{
    QGuiApplication::setApplicationName("Tandrel");
    QQmlApplicationEngine engine;
    ASSERT_TRUE(tandrel::loadMainWindow(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width(), 960);
    EXPECT_EQ(window->height(), 600);
    EXPECT_EQ(window->title(), "Tandrel");
    EXPECT_TRUE(window->isVisible());
    // Where no page paints (under a page sliding in) the window shows the screens' dark.
    EXPECT_EQ(window->color(), QColor(0x07, 0x07, 0x07));
}

// Much of the build runs on the window's thread: it starts once the window has had its chance
// to show the loading view, not while the window is being made.
TEST(MainWindow, TheContainerIsBuiltOnlyAfterTheWindowIsLoaded)
{
    QQmlApplicationEngine engine;
    auto builds = std::make_shared<int>(0);
    auto delegate = std::make_shared<tandrel::AppDependenciesManagementDelegate>(
        tandrel::di::ContainerSettings{}, [builds](tandrel::di::ServiceContainer&, tandrel::di::ContainerSettings) {
            ++*builds;
            return tandrel::delay(std::chrono::hours(1)); // still building when the test ends
        });
    auto* handle = new tandrel::DependenciesDelegateHandle(delegate, &engine);
    ASSERT_TRUE(tandrel::loadMainWindow(engine, handle));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(*builds, 0);
    EXPECT_EQ(window->property("dependencies").value<QObject*>(), nullptr);

    ASSERT_TRUE(tandrel::test::waitUntil([&builds] { return *builds == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(window->property("dependencies").value<QObject*>(), handle);
}
