#include "MainWindow.h"

#include "core/di/DependenciesProviderWidget.h"
#include "presentation/PresentationModule.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace tandrel {

namespace {
// With TANDREL_TRACE_ROUTES set (as for the routes), a test driving the real program learns when
// the window first shows.
void traceFirstFrame(QQuickWindow* window)
{
    const QByteArray value = qgetenv("TANDREL_TRACE_ROUTES");
    if (!window || value.isEmpty() || value == "0")
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Frames may already be queued behind the first one: only the first one speaks.
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        if (!*connection)
            return;
        std::fprintf(stderr, "FIRST_FRAME\n");
        QObject::disconnect(*connection);
        *connection = {};
    });
}
} // namespace

bool loadMainWindow(QQmlApplicationEngine& engine, QObject* delegate)
{
    registerDependenciesTypes();
    addPresentationModule(engine);
    engine.setInitialProperties({{QStringLiteral("dependencies"), QVariant::fromValue(delegate)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tandrel/entry/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    traceFirstFrame(qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst()));
    return true;
}

} // namespace tandrel
