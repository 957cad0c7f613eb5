import QtQuick
import Tandrel.Presentation

Item {
    id: root
    property bool desktop: true
    property real size: 24
    signal clicked()
    implicitWidth: size
    implicitHeight: size
    TintedIcon { anchors.fill: parent; name: root.desktop ? "ic_minimize" : "maximize"; color: Theme.iconNormal }
    MouseArea { anchors.fill: parent; onClicked: root.clicked() }
}
