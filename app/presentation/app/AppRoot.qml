import QtQuick
import Tandrel.Presentation

// The root view, outermost first: the restoration root, the window-mode handler, the agent
// wrapper, and the router's pages.
TandrelApp {
    id: app
    anchors.fill: parent

    // Page name → component of the root navigator; tests put their own pages here.
    property var pages: ({ auth: authPage, signUp: signUpPage, mini: miniPage, desktopShell: shellPage })

    BlocRestorationWidget {
        // The pages end above the notice line, which takes no room while it is hidden.
        anchors { top: parent.top; left: parent.left; right: parent.right; bottom: noticeBanner.top }
        DesktopWindowManagerHandler {
            anchors.fill: parent
            YoxAgentWrapperWidget {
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

    NoticeBanner {
        id: noticeBanner
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
    }

    Component { id: authPage; AuthLoginScreen {} }
    Component { id: signUpPage; AuthSingUpScreen {} }
    Component { id: miniPage; MiniScreen {} }
    Component {
        id: shellPage
        DesktopScreen {
            openDrawerMenu: NavigationController.openDrawerMenu
            RouterOutlet {
                navigator: "desktop"
                pages: ({ talk: talkPage, text: textPage, history: historyPage, news: newsPage,
                          settingsShell: settingsPage })
            }
        }
    }
    Component { id: talkPage; TalkScreen {} }
    Component { id: textPage; TextScreen {} }
    Component { id: historyPage; HistoryScreen {} }
    Component { id: newsPage; NewsScreen {} }
    Component { id: settingsPage; SettingsScreen {} }
}
