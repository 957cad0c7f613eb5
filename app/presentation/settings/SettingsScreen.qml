import QtQuick
import Tandrel.Presentation

// The settings frame: back button, title, breadcrumb and menu at the left, a thin line, then
// the page the settings navigator shows. All of it below the desktop header, whose buttons stay
// free to click.
Item {
    id: root
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    // The desktop header's bottom edge (placed at 22, 61 high).
    readonly property real contentTop: (22 + 61 + 16) * k
    // page name → Component
    property var pages: ({ audioSettings: audioPage, deviceSettings: devicePage })
    readonly property Item page: outlet.page

    Component { id: audioPage; SettingsAudioScreen {} }
    Component { id: devicePage; SettingsDeviceScreen {} }

    Column {
        id: menu
        x: 24 * root.k
        y: root.contentTop
        width: 220 * root.k
        spacing: 16 * root.k
        Row {
            spacing: 8 * root.k
            GoBackButton {
                objectName: "frameBackButton"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: NavigationController.navigate(["talk"])
            }
            AppText { textStyle: "headline"; text: TranslationProvider.text("settings.name") }
        }
        CurrentSettingsRouteWidget {}
        Column {
            spacing: 8 * root.k
            SettingsRouteMenuItem {
                objectName: "audioSettingsItem"
                routePath: "/settings/audio"
                text: TranslationProvider.text("settings.audioSettings")
                onClicked: NavigationController.navigate(["audioSettings"])
            }
            SettingsRouteMenuItem {
                objectName: "deviceSettingsItem"
                routePath: "/settings/device"
                text: TranslationProvider.text("settings.deviceSettings")
                onClicked: NavigationController.navigate(["deviceSettings"])
            }
        }
    }
    Rectangle {
        id: line
        x: menu.x + menu.width + 16 * root.k
        y: root.contentTop
        width: Math.max(1, 0.5 * root.k)
        height: root.height - y
        color: Theme.fieldHighlight
        opacity: 0.5
    }
    RouterOutlet {
        id: outlet
        objectName: "settingsOutlet"
        x: line.x + line.width
        y: root.contentTop
        width: root.width - x
        height: root.height - y
        clip: true
        navigator: "settings"
        pages: root.pages
    }
}
