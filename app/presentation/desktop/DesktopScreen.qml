import QtQuick
import Tandrel.Presentation

// The frame of every page of the desktop window: the header across the top, the drawer that
// slides in from the left, the current page, and the overlay the profile menu opens in.
BlocScope {
    id: screen
    bloc: "DesktopCubit"

    // The current page: the inner navigator's view.
    default property Item child
    // From the route's query; absent (undefined) without one.
    property var openDrawerMenu
    // Set from openDrawerMenu on the first build only; moving between the shell's pages keeps it.
    property bool drawerOpen: false

    readonly property real k: Theme.spFactor(Window.width, Window.height)
    readonly property QtObject desktopCubit: BlocHooks.useBloc(screen, "DesktopCubit")
    readonly property QtObject windowManager: BlocHooks.useBloc(screen, "DesktopWindowManagerCubit")

    Component.onCompleted: {
        drawerOpen = openDrawerMenu === true
        if (windowManager)
            windowManager.onDesktopScreenOpened()
    }

    Connections {
        target: screen.desktopCubit
        function onGoToAuthScreen() { NavigationController.navigate(["auth"]) }
        // ShowDebugMenu: no screen of this application handles it.
    }
    Connections {
        target: screen.windowManager
        ignoreUnknownSignals: true
        function onGoToMiniScreen(miniDisplayMode) {
            NavigationController.navigate(["mini"], { useAnimation: false, miniDisplayMode: String(miniDisplayMode) })
        }
    }

    onChildChanged: {
        if (child) {
            child.parent = pageArea
            child.anchors.fill = pageArea
        }
    }

    ScreenBackground {}

    Item {
        id: drawerArea
        objectName: "drawerArea"
        width: screen.drawerOpen ? 281 * screen.k : 0
        height: screen.height
        clip: true
        Behavior on width { NumberAnimation { duration: 250 } }
        DesktopDrawer {
            objectName: "drawer"
            width: 281 * screen.k
            height: parent.height
            visible: screen.drawerOpen
            onCloseRequested: screen.drawerOpen = false
        }
    }

    Item {
        id: pageArea
        objectName: "pageArea"
        x: drawerArea.width
        width: screen.width - drawerArea.width
        height: screen.height
    }

    DesktopHeader {
        id: header
        objectName: "header"
        x: 39 * screen.k
        y: 22 * screen.k
        width: screen.width - 2 * 39 * screen.k
        drawerOpen: screen.drawerOpen
        overlay: overlay
        onMenuTapped: screen.drawerOpen = !screen.drawerOpen
        onMiniModeTapped: if (screen.windowManager) screen.windowManager.onGoToMiniModeTap()
        onSignOutTapped: if (screen.desktopCubit) screen.desktopCubit.onSignOutTap()
    }

    // Pop-up menus open here, above the header, the drawer and the page.
    Item {
        id: overlay
        objectName: "overlay"
        anchors.fill: parent
    }
}
