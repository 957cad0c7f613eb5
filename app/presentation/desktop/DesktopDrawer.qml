import QtQuick
import Tandrel.Presentation

// The main destinations, the error tile and the version, on a black panel.
Rectangle {
    id: drawer
    signal closeRequested()
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    // Set at build time for each release.
    readonly property string versionLabel: "v0.1.11.736 v0.1.11-release-b2"
    readonly property var destinations: [
        { icon: "talk_to_me", key: "desktopDrawer.talkToMe", route: "talk", path: "/talk" },
        { icon: "text_me", key: "desktopDrawer.textMe", route: "text", path: "/text" },
        { icon: "history", key: "desktopDrawer.history", route: "history", path: "/history" },
        { icon: "notification", key: "desktopDrawer.news", route: "news", path: "/news" },
        { icon: "settings", key: "desktopDrawer.settings", route: "audioSettings", path: "/settings/audio" }
    ]

    color: "black"

    // Selected when the tile's route path contains the current path.
    function isSelected(routePath) {
        const current = NavigationController.path
        return current !== "" && routePath.indexOf(current) !== -1
    }

    Column {
        x: 40 * drawer.k
        y: 88 * drawer.k
        width: drawer.width - x - 16 * drawer.k
        spacing: 22 * drawer.k
        YoxSearchBar { width: parent.width }
        Column {
            width: parent.width
            spacing: 4 * drawer.k
            Repeater {
                model: drawer.destinations
                DrawerTile {
                    required property var modelData
                    objectName: "tile_" + modelData.route
                    width: parent ? parent.width : 0
                    icon: modelData.icon
                    text: TranslationProvider.text(modelData.key)
                    selected: drawer.isSelected(modelData.path)
                    onTapped: {
                        if (selected)
                            return
                        drawer.closeRequested()
                        NavigationController.navigate([modelData.route])
                    }
                }
            }
        }
    }

    Column {
        x: 40 * drawer.k
        width: drawer.width - x - 16 * drawer.k
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 * drawer.k
        spacing: 50 * drawer.k
        // Never selected, no action.
        DrawerTile {
            width: parent.width
            icon: "warning"
            text: TranslationProvider.text("desktopDrawer.error")
            enabled: false
        }
        AppText {
            objectName: "versionLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: "label"
            text: drawer.versionLabel
        }
    }
}
