import QtQuick
import QtQuick.Layouts
import Tandrel.Presentation

// The mini window's header: menu, (logo in the large mode), connection indicator, profile icon,
// pin and the layout switch back to the desktop window. Sizes are fixed, not scaled.
Item {
    id: header
    // "disconnected", "connecting" or "connected"
    property string realtimeState: "disconnected"
    property string dawState: "disconnected"
    property bool pinned: true
    // "regular" or "large"
    property string displayMode: "regular"
    signal pinAction()
    signal expandAction()
    signal menuAction()

    implicitHeight: 16

    RowLayout {
        anchors.fill: parent
        spacing: 0

        TintedIcon {
            objectName: "menuButton"
            Layout.preferredHeight: 16
            Layout.preferredWidth: 16
            name: "ic_hamburger"
            color: menuMouse.containsMouse ? Theme.iconHovered : Theme.iconNormal
            MouseArea { id: menuMouse; anchors.fill: parent; hoverEnabled: true; onClicked: header.menuAction() }
        }
        TintedIcon {
            objectName: "logoName"
            visible: header.displayMode === "large"
            Layout.leftMargin: 8
            Layout.preferredHeight: 9
            Layout.preferredWidth: 9 * 72 / 14
            name: "logo_name"
            color: Theme.iconNormal
        }
        Item { Layout.fillWidth: true }
        ConnectionIndicator {
            objectName: "connectionIndicator"
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            dawState: header.dawState
            realtimeState: header.realtimeState
        }
        TintedIcon {
            objectName: "profileIcon"
            Layout.leftMargin: 12
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            name: "profile_image"
            color: Theme.iconNormal
        }
        InteractiveIconWidget {
            objectName: "pinButton"
            Layout.leftMargin: 12
            icon: "pin"
            size: 16
            selected: header.pinned
            onClicked: header.pinAction()
        }
        LayoutSwitchWidget {
            objectName: "expandButton"
            Layout.leftMargin: 12
            desktop: false
            size: 16
            onClicked: header.expandAction()
        }
    }
}
