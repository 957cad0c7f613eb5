#include "MainWindow.h"

#include "core/di/DependenciesProviderWidget.h"
#include "core/platform/TestTrace.h"
#include "presentation/PresentationModule.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace tandrel {

namespace {
// With TANDREL_TRACE_ROUTES set (as for the routes), a test driving the real program learns when
// the window first shows.
void traceFirstFrame(QQuickWindow* window)
{
    if (!window || !testTraceOn())
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Frames may already be queued behind the first one: only the first one speaks.
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        if (!*connection)
            return;
        testTrace("FIRST_FRAME");
        QObject::disconnect(*connection);
        *connection = {};
    });
}

// Much of the container's build runs on this thread as soon as the root view has the delegate:
// the window first shows its loading view, then gets the delegate. A window that shows nothing
// within the bound (never exposed, say) gets it all the same.
constexpr auto kFirstFrameBound = std::chrono::milliseconds(300);

void handOverAfterFirstFrame(QQuickWindow* window, QObject* delegate)
{
    auto handed = std::make_shared<bool>(false);
    auto handOver = [window, target = QPointer<QObject>(delegate), handed] {
        if (*handed)
            return;
        *handed = true;
        if (target)
            window->setProperty("dependencies", QVariant::fromValue<QObject*>(target.data()));
    };
    // Queued: the frame's own emission ends before the build starts.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, handOver,
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(kFirstFrameBound, window, handOver);
}
} // namespace

bool loadMainWindow(QQmlApplicationEngine& engine, QObject* delegate)
{
    registerDependenciesTypes();
    addPresentationModule(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Tandrel/entry/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    traceFirstFrame(window);
    if (delegate) {
        if (window)
            handOverAfterFirstFrame(window, delegate);
        else
            engine.rootObjects().constFirst()->setProperty("dependencies", QVariant::fromValue(delegate));
    }
    return true;
}

} // namespace tandrel
