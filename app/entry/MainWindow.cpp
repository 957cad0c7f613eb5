#include "MainWindow.h"

#include <QQmlApplicationEngine>
#include <QUrl>

namespace tandrel {

bool loadMainWindow(QQmlApplicationEngine& engine)
{
    engine.load(QUrl(QStringLiteral("qrc:/Tandrel/entry/qml/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

} // namespace tandrel
