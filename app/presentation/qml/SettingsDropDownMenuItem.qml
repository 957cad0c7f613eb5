import QtQuick
import Tandrel.Presentation

Rectangle {
    id: root
    property bool header: false
    // The header's arrow and check.
    property bool glyphs: header
    property string text
    property color textColor: "white"
    signal clicked()
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    width: 238 * k
    height: 32 * k
    color: header ? Theme.fieldBackground : Theme.fieldHighlight
    opacity: mouse.containsMouse ? 0.8 : 1.0
    Behavior on opacity { NumberAnimation { duration: 100 } }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 8 * root.k
        spacing: 6 * root.k
        TintedIcon { visible: root.glyphs; width: 12 * root.k; height: width; anchors.verticalCenter: parent.verticalCenter; name: "arrow_right"; color: root.textColor }
        TintedIcon { visible: root.glyphs; width: 12 * root.k; height: width; anchors.verticalCenter: parent.verticalCenter; name: "check"; color: root.textColor }
        AppText { textStyle: "label"; color: root.textColor; text: root.text; elide: Text.ElideRight; width: 180 * root.k }
    }
    MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; onClicked: root.clicked() }
}
