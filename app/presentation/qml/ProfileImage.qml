import QtQuick
import Tandrel.Presentation

Rectangle {
    id: root
    property string name
    property real size: 40
    width: size
    height: size
    radius: size / 2
    color: "transparent"
    border.color: "white"
    border.width: 1.2
    Text {
        anchors.centerIn: parent
        text: Theme.initials(root.name)
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.bold: true
        font.pixelSize: Math.max(1, 0.4 * root.size)
        lineHeight: 1.0
        color: "white"
    }
}
