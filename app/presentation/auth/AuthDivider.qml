import QtQuick
import Tandrel.Presentation

// Two thin lines with a label between them.
Item {
    id: root
    property string text
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    implicitHeight: label.implicitHeight
    Rectangle {
        anchors.left: parent.left; anchors.right: label.left; anchors.rightMargin: 12 * root.k
        anchors.verticalCenter: parent.verticalCenter
        height: 1; color: Theme.fieldHighlight; opacity: 0.5
    }
    AppText { id: label; anchors.centerIn: parent; textStyle: "caption"; text: root.text }
    Rectangle {
        anchors.left: label.right; anchors.leftMargin: 12 * root.k; anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1; color: Theme.fieldHighlight; opacity: 0.5
    }
}
