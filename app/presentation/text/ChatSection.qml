import QtQuick
import QtQuick.Controls
import Tandrel.Presentation

// The placeholder until the first session list arrives, then the history above the message field.
Item {
    id: chat
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    readonly property QtObject textState: BlocHooks.useBlocState(chat, "TextState")
    readonly property bool loading: textState ? textState.isLoadingSessions : true

    AppText {
        objectName: "loadingPlaceholder"
        anchors.centerIn: parent
        visible: chat.loading
        text: TranslationProvider.text("textToMe.noSelectedConversationPlaceholder")
    }

    Loader {
        objectName: "chatContent"
        anchors.fill: parent
        active: !chat.loading
        sourceComponent: Item {
            ListView {
                id: list
                objectName: "messageList"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: notice.visible ? notice.top : input.top
                anchors.margins: 16 * chat.k
                clip: true
                spacing: 12 * chat.k
                boundsBehavior: Flickable.StopAtBounds
                model: MessageList { bloc: chat.textState }
                readonly property var profile: chat.textState ? chat.textState.userProfile : null
                readonly property string profileName: profile ? (profile.name || "") : ""
                delegate: MessageListItem {
                    width: ListView.view.width
                    profileName: ListView.view.profileName
                }
                ScrollBar.vertical: ScrollBar {}
            }
            // Why a message may not go right now (the conversation is down and reconnecting).
            AppText {
                id: notice
                objectName: "connectionNotice"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: input.top
                anchors.leftMargin: 16 * chat.k
                anchors.rightMargin: 16 * chat.k
                visible: text.length > 0
                wrapMode: Text.Wrap
                text: chat.textState ? chat.textState.connectionNotice : ""
            }
            MessageInput {
                id: input
                objectName: "messageInput"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16 * chat.k
            }
        }
    }
}
