import QtQuick
import Tandrel.Presentation

Rectangle {
    id: root
    property string providerImage: "google"
    signal clicked()
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    implicitWidth: 64 * k
    implicitHeight: 48 * k
    radius: 8 * k
    color: "white"
    border.color: "#E0E0E0"
    TintedIcon { anchors.centerIn: parent; width: 32; height: 32; name: root.providerImage; color: "#2C2C2C" }
    MouseArea { anchors.fill: parent; onClicked: root.clicked() }
}
