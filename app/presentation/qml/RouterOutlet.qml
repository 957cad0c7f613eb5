import QtQuick
import Tandrel.Presentation

// Shows the page one navigator of the router holds, from a table of page components by name.
// The same name keeps the same page object (a shell frame stays while its inner page changes).
Item {
    id: outlet
    // "root", "desktop" or "settings"
    property string navigator: "root"
    // page name → Component
    property var pages: ({})
    readonly property string pageName: {
        NavigationController.location
        return NavigationController.pageAt(navigator)
    }
    readonly property Item page: loader.item

    Loader {
        id: loader
        width: outlet.width
        height: outlet.height
        sourceComponent: outlet.pages[outlet.pageName] || null
        // The slide enters from one page height below; the instant transition shows the page as is.
        onLoaded: {
            if (NavigationController.transitionDuration >= 1) {
                slide.duration = NavigationController.transitionDuration
                slide.from = outlet.height
                slide.restart()
            }
        }
        NumberAnimation on y { id: slide; running: false; to: 0; easing.type: Easing.InQuad }
    }
}
