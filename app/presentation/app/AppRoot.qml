import QtQuick
import Tandrel.Presentation

// The root view, outermost first: the restoration root, the window-mode handler, the agent
// wrapper, and the router's pages.
TandrelApp {
    id: app
    anchors.fill: parent

    // Page name → component. Screens that are not in this build show nothing.
    property var pages: ({
        auth: app.page("AuthLoginScreen.qml"),
        signUp: app.page("AuthSingUpScreen.qml"),
        mini: app.page("MiniScreen.qml"),
        desktopShell: app.page("DesktopScreen.qml")
    })

    function page(file) {
        const component = Qt.createComponent(file)
        return component.status === Component.Ready ? component : null
    }

    BlocRestorationWidget {
        anchors.fill: parent
        DesktopWindowManagerHandler {
            anchors.fill: parent
            // The agent wrapper layer: this Item becomes YoxAgentWrapperWidget.
            Item {
                anchors.fill: parent
                RouterOutlet {
                    objectName: "rootOutlet"
                    anchors.fill: parent
                    navigator: "root"
                    pages: app.pages
                }
            }
        }
    }
}
