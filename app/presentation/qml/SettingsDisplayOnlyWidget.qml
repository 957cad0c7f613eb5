import QtQuick
import Tandrel.Presentation

Row {
    id: root
    property string label
    property string value
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    AppText { width: 150 * root.k; anchors.verticalCenter: parent.verticalCenter; textStyle: "label"; text: root.label }
    Rectangle {
        width: 238 * root.k; height: 32 * root.k; radius: 4 * root.k
        color: Theme.fieldBackground
        AppText {
            anchors.fill: parent; anchors.leftMargin: 8 * root.k; anchors.rightMargin: 8 * root.k
            verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight; textStyle: "label"; color: "white"
            text: root.value
        }
    }
}
