#include "MainWindow.h"

#include "core/di/DependenciesProviderWidget.h"
#include "presentation/PresentationModule.h"

#include <QQmlApplicationEngine>
#include <QUrl>

namespace tandrel {

bool loadMainWindow(QQmlApplicationEngine& engine, QObject* delegate)
{
    registerDependenciesTypes();
    addPresentationModule(engine);
    engine.setInitialProperties({{QStringLiteral("dependencies"), QVariant::fromValue(delegate)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tandrel/entry/qml/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

} // namespace tandrel
