import QtQuick
import Tandrel.Presentation

// Menu button and logo on the left; connection indicator, profile menu, transcript icon and the
// switch to mini mode on the right.
Item {
    id: header
    property bool drawerOpen: false
    // Where the profile menu opens (the frame's overlay).
    property Item overlay
    property bool profileMenuOpen: false
    signal menuTapped()
    signal miniModeTapped()
    signal signOutTapped()

    readonly property real k: Theme.spFactor(Window.width, Window.height)
    readonly property QtObject agentState: BlocHooks.useBlocState(header, "YoxAgentState")
    readonly property QtObject desktopCubit: BlocHooks.useBloc(header, "DesktopCubit")
    readonly property string dawConnectionState: agentState ? String(agentState.dawConnectionState) : "disconnected"
    readonly property string openAiConnectionState: agentState ? String(agentState.openAiConnectionState) : "disconnected"
    readonly property string userName: desktopCubit ? desktopCubit.userName : ""

    height: 61 * k

    function placeMenu() {
        if (!overlay)
            return
        const below = profileImage.mapToItem(overlay, 0, profileImage.height)
        menu.x = below.x
        menu.y = below.y
    }
    onProfileMenuOpenChanged: placeMenu()
    onWidthChanged: placeMenu()

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12 * header.k
        InteractiveIconWidget {
            objectName: "menuButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: header.drawerOpen ? "ic_cross" : "ic_hamburger"
            size: 24 * header.k
            onClicked: header.menuTapped()
        }
        DesktopLogoWidget {
            objectName: "logo"
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12 * header.k
        ConnectionIndicator {
            objectName: "connectionIndicator"
            anchors.verticalCenter: parent.verticalCenter
            width: 24 * header.k
            height: 24 * header.k
            dawState: header.dawConnectionState
            realtimeState: header.openAiConnectionState
        }
        ProfileImage {
            id: profileImage
            objectName: "profileImage"
            anchors.verticalCenter: parent.verticalCenter
            name: header.userName
            size: 32 * header.k
            MouseArea {
                anchors.fill: parent
                onClicked: header.profileMenuOpen = !header.profileMenuOpen
            }
        }
        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            height: 28 * header.k
            width: height
            name: "transcript"
            color: Theme.iconNormal
        }
        LayoutSwitchWidget {
            objectName: "layoutSwitch"
            anchors.verticalCenter: parent.verticalCenter
            desktop: true
            size: 34 * header.k
            onClicked: header.miniModeTapped()
        }
    }

    // A press anywhere outside the image and the menu (their tap-region group) closes the menu;
    // the press still reaches whatever lies below.
    MouseArea {
        parent: header.overlay
        anchors.fill: parent
        enabled: header.profileMenuOpen
        onPressed: (mouse) => {
            const inImage = profileImage.contains(profileImage.mapFromItem(this, mouse.x, mouse.y))
            const inMenu = menu.contains(menu.mapFromItem(this, mouse.x, mouse.y))
            if (!inImage && !inMenu)
                header.profileMenuOpen = false
            mouse.accepted = false
        }
    }

    // Below the image, left edges aligned.
    ProfileDropdown {
        id: menu
        objectName: "profileMenu"
        parent: header.overlay
        visible: header.profileMenuOpen
        onSignOutTapped: header.signOutTapped()
    }
}
