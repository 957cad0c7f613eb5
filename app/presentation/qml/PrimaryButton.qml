import QtQuick
import QtQuick.Controls
import Tandrel.Presentation

// Full width, accentDark, white content; the action stays attached while loading.
Button {
    id: root
    property string title
    property bool loading: false
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    implicitHeight: 48 * k
    background: Rectangle { radius: 8 * root.k; color: Theme.accentDark }
    contentItem: Item {
        implicitHeight: 26 * root.k
        ProgressCircle {
            visible: root.loading
            anchors.centerIn: parent
            width: 26 * root.k; height: 26 * root.k
            color: "white"
        }
        AppText {
            visible: !root.loading
            anchors.centerIn: parent
            textStyle: "body"; font.weight: 600; font.pixelSize: Math.max(1, 18 * root.k); color: "white"
            text: root.title
        }
    }
}
