import QtQuick
import Tandrel.Presentation

Item {
    id: root
    signal clicked()
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    implicitWidth: 24 * k
    implicitHeight: 24 * k
    TintedIcon { anchors.fill: parent; name: "go_back"; color: Theme.iconNormal }
    MouseArea { anchors.fill: parent; onClicked: root.clicked() }
}
