import QtQuick
import QtQuick.Controls
import Tandrel.Presentation

// Amber while anything connects, green when both are connected, red otherwise.
Item {
    id: root
    // "connected", "connecting" or "disconnected"
    property string dawState: "disconnected"
    property string realtimeState: "disconnected"
    implicitWidth: 24
    implicitHeight: 24
    TintedIcon {
        anchors.fill: parent
        name: "device_connected"
        color: Theme.indicatorColor(root.dawState, root.realtimeState)
    }
    MouseArea { id: hover; anchors.fill: parent; hoverEnabled: true }
    ToolTip.visible: hover.containsMouse
    ToolTip.text: Theme.indicatorTooltip(root.dawState, root.realtimeState)
}
