import QtQuick
import Tandrel.Presentation

// One message: a bubble on the right for the user, on the left for the assistant, with a header
// of avatar, sender, time and the Pro Tools session. Contents and names are plain text.
Item {
    id: item
    required property string messageId
    required property string content
    required property bool isUser
    required property var createdAt
    required property string proToolsSessionName
    property string profileName

    readonly property real k: Theme.spFactor(Window.width, Window.height)
    readonly property real padding: 12 * k
    readonly property real maxWidth: Math.min(600 * k, width)

    height: bubble.height

    Rectangle {
        id: bubble
        objectName: "bubble"
        anchors.right: item.isUser ? parent.right : undefined
        anchors.left: item.isUser ? undefined : parent.left
        width: Math.min(item.maxWidth, Math.max(header.implicitWidth, body.implicitWidth) + 2 * item.padding)
        height: column.implicitHeight + 2 * item.padding
        radius: 12 * item.k
        color: item.isUser ? "#404040" : "#2D2D2D"

        Column {
            id: column
            x: item.padding
            y: item.padding
            width: bubble.width - 2 * item.padding
            spacing: 8 * item.k

            Item {
                id: header
                width: parent.width
                height: Math.max(avatar.height, sender.implicitHeight)
                implicitWidth: avatar.width + sender.implicitWidth + time.implicitWidth + session.implicitWidth + 4 * 6 * item.k
                Item {
                    id: avatar
                    anchors.verticalCenter: parent.verticalCenter
                    width: item.isUser ? 24 * item.k : 18 * item.k
                    height: width
                    ProfileImage {
                        visible: item.isUser
                        name: item.profileName
                        size: 24 * item.k
                    }
                    TintedIcon {
                        visible: !item.isUser
                        anchors.fill: parent
                        name: item.isUser ? "" : "ai_morph"
                        color: "white"
                    }
                }
                AppText {
                    id: sender
                    anchors.left: avatar.right
                    anchors.leftMargin: 6 * item.k
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: "caption"
                    font.weight: 500
                    text: TranslationProvider.text(item.isUser ? "textToMe.userMessageTitle" : "textToMe.assistantMessageTitle")
                }
                AppText {
                    id: session
                    objectName: "sessionName"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: item.proToolsSessionName !== ""
                    width: visible ? implicitWidth : 0
                    font.pixelSize: Math.max(1, 10 * item.k)
                    font.weight: 600
                    color: Qt.rgba(1, 1, 1, 0.9)
                    text: item.proToolsSessionName
                }
                AppText {
                    id: time
                    anchors.right: session.left
                    anchors.rightMargin: session.visible ? 6 * item.k : 0
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: Math.max(1, 10 * item.k)
                    color: Qt.rgba(1, 1, 1, 0.5)
                    text: Theme.formatMessageTime(item.createdAt)
                }
            }
            AppText {
                id: body
                objectName: "content"
                width: parent.width
                wrapMode: Text.Wrap
                color: "white"
                text: item.content
            }
        }
    }
}
