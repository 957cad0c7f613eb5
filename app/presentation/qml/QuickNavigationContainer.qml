import QtQuick
import Tandrel.Presentation

// The capsule with history, talk and text; an icon is selected when its route path contains the
// current path.
Rectangle {
    id: root
    property real iconSize: 24
    property real spacing: 16
    property real outerSpacing: 8
    // Off where a link must do more than move (the mini window first becomes the desktop one):
    // a tap then only reports the route's name.
    property bool navigates: true
    signal linkTapped(string route)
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
    function follow(route) {
        if (navigates)
            NavigationController.navigate([route])
        linkTapped(route)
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
            objectName: "historyLink"
            icon: "history"; size: root.iconSize; selected: root.isCurrent("/history")
            onClicked: root.follow("history")
        }
        InteractiveIconWidget {
            objectName: "talkLink"
            icon: "talk_to_me"; size: root.iconSize; selected: root.isCurrent("/talk")
            onClicked: root.follow("talk")
        }
        InteractiveIconWidget {
            objectName: "textLink"
            icon: "text_me"; size: root.iconSize; selected: root.isCurrent("/text")
            onClicked: root.follow("text")
        }
    }
}
