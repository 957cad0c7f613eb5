import QtQuick
import Tandrel.Presentation

// One drawer entry: icon and text, gold when selected, a darker background under the pointer.
Rectangle {
    id: tile
    property string icon
    property real iconSize: 24
    property string text
    property bool selected: false
    signal tapped()

    readonly property real k: Theme.spFactor(Window.width, Window.height)
    readonly property color contentColor: selected ? Theme.drawerSelected : Theme.drawerText
    readonly property bool hovered: mouse.containsMouse

    height: 42 * k
    radius: 8 * k
    color: !selected && hovered ? Theme.drawerHover : "transparent"

    Row {
        x: 16 * tile.k
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16 * tile.k
        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: tile.iconSize * tile.k
            height: width
            name: tile.icon
            color: tile.contentColor
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "caption"
            color: tile.contentColor
            text: tile.text
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tile.tapped()
    }
}
