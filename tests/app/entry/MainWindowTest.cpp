#include "entry/MainWindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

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
}
