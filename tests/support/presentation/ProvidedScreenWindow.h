#pragma once

#include <QByteArray>

namespace tandrel::test {

// A screen as its tests and benchmarks show it: a window (`windowSize` as QML, e.g.
// "width: 960; height: 600", or nothing) over the app's background, a dependency provider named
// "provider" (the caller hands it a stand-in container), and in it a holder scope that makes the
// holders and binds `scopeBloc` when one is named, around `screen` (QML text).
inline QByteArray providedScreenWindowQml(const QByteArray& screen, const QByteArray& windowSize = {},
                                          const QByteArray& scopeBloc = {})
{
    QByteArray qml = QByteArrayLiteral(R"(
import QtQuick
import Tandrel.Dependencies
import Tandrel.Presentation

Window {
    @SIZE@
    visible: true
    ScreenBackground {}
    DependenciesProviderWidget {
        objectName: "provider"
        anchors.fill: parent
        application: Component {
            BlocScope {
                anchors.fill: parent
                bindsFactory: true
                @BLOC@
                @SCREEN@
            }
        }
    }
}
)");
    return qml.replace("@SIZE@", windowSize)
        .replace("@BLOC@", scopeBloc.isEmpty() ? QByteArray() : "bloc: \"" + scopeBloc + "\"")
        .replace("@SCREEN@", screen);
}

} // namespace tandrel::test
