import QtQuick
import Tandrel.Presentation

// The profile menu: one entry, sign out. It does not close itself; signing out leaves the shell.
Item {
    id: menu
    signal signOutTapped()
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    width: 120 * k
    height: entry.implicitHeight + 16 * k

    // Elevation 4: a soft shadow under the surface.
    Rectangle {
        x: 0; y: 4
        width: parent.width; height: parent.height
        radius: 8 * menu.k
        color: "black"
        opacity: 0.35
    }
    Rectangle {
        anchors.fill: parent
        radius: 8 * menu.k
        color: Theme.surface
        AppText {
            id: entry
            objectName: "signOutEntry"
            anchors.verticalCenter: parent.verticalCenter
            x: 12 * menu.k
            textStyle: "caption"
            text: TranslationProvider.text("desktop.profileSignOut")
        }
        MouseArea {
            objectName: "signOutArea"
            anchors.fill: parent
            onClicked: menu.signOutTapped()
        }
    }
}
