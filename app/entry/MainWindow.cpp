#include "MainWindow.h"

#include "core/di/ContainerModules.h"
#include "core/di/DependenciesProviderWidget.h"
#include "presentation/PresentationModule.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace tandrel {

bool loadMainWindow(QQmlApplicationEngine& engine, QObject* delegate)
{
    registerDependenciesTypes();
    addPresentationModule(engine);
    engine.setInitialProperties({{QStringLiteral("dependencies"), QVariant::fromValue(delegate)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tandrel/entry/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    // The window-manager registrations work on this window.
    di::WindowManagerModule::setMainWindow(qobject_cast<QQuickWindow*>(engine.rootObjects().first()));
    return true;
}

} // namespace tandrel
