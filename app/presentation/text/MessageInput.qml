import QtQuick
import QtQuick.Controls
import Tandrel.Presentation

// The message field and the send button. Enter (released, no modifier held) sends; with Shift the
// key only breaks the line. The field follows the state's text, which is how a send empties it.
Rectangle {
    id: input
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    readonly property QtObject textState: BlocHooks.useBlocState(input, "TextState")
    readonly property bool inputEnabled: textState ? textState.isInputEnabled : false
    readonly property bool sendEnabled: textState ? textState.isSendEnabled : false
    readonly property real lineHeight: metrics.height

    height: Math.min(field.implicitHeight, 2 * lineHeight + field.topPadding + field.bottomPadding) + 16 * k
    radius: 12 * k
    color: "#2D2D2D"

    FontMetrics {
        id: metrics
        font: field.font
    }

    Flickable {
        id: scroller
        anchors.left: parent.left
        anchors.right: sendButton.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8 * input.k
        height: input.height - 16 * input.k
        contentWidth: width
        contentHeight: field.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        TextArea.flickable: TextArea {
            id: field
            objectName: "messageField"
            enabled: input.inputEnabled
            wrapMode: TextArea.Wrap
            textFormat: TextEdit.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: Math.max(1, 16 * input.k)
            placeholderText: TranslationProvider.text("textToMe.messageInputPlaceholder")
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.6)
            background: null
            onTextChanged: if (input.textState) input.textState.onInputTextChanged(text)
            Keys.onReleased: (event) => {
                if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                    return
                const held = Qt.ShiftModifier | Qt.AltModifier | Qt.ControlModifier | Qt.MetaModifier
                if ((event.modifiers & held) !== 0)
                    return
                if (input.textState)
                    input.textState.onSendMessageTap()
            }
        }
    }

    Item {
        id: sendButton
        objectName: "sendButton"
        anchors.right: parent.right
        anchors.rightMargin: 12 * input.k
        anchors.verticalCenter: parent.verticalCenter
        width: 20 * input.k
        height: width
        enabled: input.sendEnabled
        opacity: enabled ? 1.0 : 0.5
        TintedIcon {
            anchors.fill: parent
            name: "send"
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (input.textState) input.textState.onSendMessageTap()
        }
    }

    Connections {
        target: input.textState
        function onInputTextChanged() {
            if (field.text !== input.textState.inputText)
                field.text = input.textState.inputText
        }
        function onFocusInputField() { field.forceActiveFocus() }
    }

    Component.onCompleted: field.forceActiveFocus()
}
