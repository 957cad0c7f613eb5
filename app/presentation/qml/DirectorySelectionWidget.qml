import QtQuick
import Tandrel.Presentation

// The picker is behind an interface (FolderPicker). The dialog title is not shown: the picker
// request carries only the initial directory. A cancelled picker changes nothing.
Rectangle {
    id: root
    property string path
    property string initialDirectory
    property string dialogTitle
    property FolderPicker picker: null
    signal selected(string path)
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    implicitWidth: 238 * k
    implicitHeight: 32 * k
    radius: 4 * k
    color: Theme.fieldBackground
    opacity: mouse.containsMouse ? 0.8 : 1.0
    Behavior on opacity { NumberAnimation { duration: 100 } }
    AppText {
        anchors.left: parent.left; anchors.right: arrow.left; anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8 * root.k; anchors.rightMargin: 8 * root.k
        elide: Text.ElideRight; textStyle: "label"; color: "white"; text: root.path
    }
    TintedIcon {
        id: arrow
        anchors.right: parent.right; anchors.rightMargin: 8 * root.k; anchors.verticalCenter: parent.verticalCenter
        width: 13 * root.k; height: 13 * root.k; name: "arrow_right"; color: Theme.fieldHighlight
    }
    Connections {
        target: root.picker
        function onPicked(path) { root.selected(path) }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: if (root.picker) root.picker.open(root.initialDirectory)
    }
}
