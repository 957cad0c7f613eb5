#pragma once

// What the screen tests share: a QML text loaded on the presentation module, offscreen, with the
// test's fakes in place, and what they do with its window (find, click, screenshot).

#include "presentation/PresentationModule.h"
#include "presentation/navigation/NavigationController.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <memory>

namespace tandrel::test {

// Every QML warning of the engine lands in `warnings`.
inline void collectWarnings(QQmlEngine& engine, QStringList& warnings)
{
    QObject::connect(&engine, &QQmlEngine::warnings, [&warnings](const QList<QQmlError>& list) {
        for (const auto& w : list)
            warnings << w.toString();
    });
}

// The component of `qml`, named `fileName` in the temporary folder so that messages say which
// text they are about. Compiling it imports the modules it names (their singletons then exist).
inline std::unique_ptr<QQmlComponent> compileQml(QQmlEngine& engine, const char* qml, const QString& fileName)
{
    auto component = std::make_unique<QQmlComponent>(&engine);
    component->setData(qml, QUrl::fromLocalFile(QDir::temp().filePath(fileName)));
    waitUntil([&] { return !component->isLoading(); });
    return component;
}

// The component's object, as a T.
template <class T>
::testing::AssertionResult createFrom(QQmlComponent& component, std::unique_ptr<T>& out)
{
    out.reset(qobject_cast<T*>(component.create()));
    if (!out)
        return ::testing::AssertionFailure() << qPrintable(component.errorString());
    return ::testing::AssertionSuccess();
}

template <class T>
::testing::AssertionResult createFromQml(QQmlEngine& engine, const char* qml, const QString& fileName,
                                         std::unique_ptr<T>& out)
{
    const auto component = compileQml(engine, qml, fileName);
    return createFrom(*component, out);
}

// Repeaters' and loaders' items are not QObject children: walks the visual tree.
inline QQuickItem* findItem(QQuickItem* from, const QString& name)
{
    if (from->objectName() == name)
        return from;
    for (auto* child : from->childItems())
        if (auto* found = findItem(child, name))
            return found;
    return nullptr;
}

// The middle of the item, in its window's coordinates.
inline QPoint centreOf(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The base of a screen test: the engine with the presentation module and the window of the QML
// text under test.
class QmlScreenTest : public ::testing::Test {
protected:
    QmlScreenTest()
    {
        addPresentationModule(engine);
        collectWarnings(engine, warnings);
    }

    // The window of `qml`; the caller waits for it to show when it must do something first.
    ::testing::AssertionResult createWindow(const char* qml, const QString& fileName)
    {
        return createFromQml(engine, qml, fileName, window);
    }
    ::testing::AssertionResult createWindow(QQmlComponent& component) { return createFrom(component, window); }
    // The window of `qml`, exposed.
    ::testing::AssertionResult showWindow(const char* qml, const QString& fileName)
    {
        if (auto created = createWindow(qml, fileName); !created)
            return created;
        if (!QTest::qWaitForWindowExposed(window.get()))
            return ::testing::AssertionFailure() << "the window was never exposed";
        return ::testing::AssertionSuccess();
    }
    void closeWindow()
    {
        window.reset();
        processEvents();
    }

    NavigationController* navigationController()
    {
        return engine.singletonInstance<NavigationController*>(
            qmlTypeId("Tandrel.Presentation", 1, 0, "NavigationController"));
    }

    // By object name among the window's QObject children.
    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(name); }
    // By object name in the visual tree.
    QQuickItem* visualItem(const char* name) const { return findItem(window->contentItem(), name); }

    void click(QQuickItem* target)
    {
        ASSERT_TRUE(target);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(target));
    }
    void click(const char* name)
    {
        auto* target = item(name);
        ASSERT_TRUE(target) << name;
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(target));
    }

    // Saves what the window shows as <build>/screenshots/<file>.
    void screenshot(const QString& file)
    {
        const QImage image = window->grabWindow();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotDir() + "/" + file));
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QStringList warnings;
};

} // namespace tandrel::test
