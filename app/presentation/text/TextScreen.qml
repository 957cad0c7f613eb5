import QtQuick
import Tandrel.Presentation

// The page of "/text": binds the chat's holder for as long as it is shown, so the orchestrator
// takes typed input exactly while this screen is up.
BlocScope {
    id: screen
    bloc: "TextCubit"
    readonly property real k: Theme.spFactor(Window.width, Window.height)

    ScreenBackground {}
    ChatSection {
        objectName: "chatSection"
        anchors.fill: parent
        anchors.topMargin: 80 * screen.k
    }
}
