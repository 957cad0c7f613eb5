import QtQuick
import Tandrel.Presentation

// The capsule with history, talk and text; an icon is selected when its route path contains the
// current path.
Rectangle {
    id: root
    property real iconSize: 24
    property real spacing: 16
    property real outerSpacing: 8
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    implicitWidth: row.implicitWidth + 2 * outerSpacing
    implicitHeight: row.implicitHeight + 2 * outerSpacing
    radius: 48
    border.width: 1 * k
    border.color: Theme.accentDark
    gradient: Gradient {
        GradientStop { position: 0.0; color: Theme.navigationTop }
        GradientStop { position: 1.0 - 0.0095; color: Theme.navigationBottom }
    }
    function isCurrent(routePath) {
        const path = NavigationController.path
        return path !== "" && routePath.indexOf(path) !== -1
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: root.spacing
        InteractiveIconWidget {
            icon: "history"; size: root.iconSize; selected: root.isCurrent("/history")
            onClicked: NavigationController.navigate(["history"])
        }
        InteractiveIconWidget {
            icon: "talk_to_me"; size: root.iconSize; selected: root.isCurrent("/talk")
            onClicked: NavigationController.navigate(["talk"])
        }
        InteractiveIconWidget {
            icon: "text_me"; size: root.iconSize; selected: root.isCurrent("/text")
            onClicked: NavigationController.navigate(["text"])
        }
    }
}
