import QtQuick
import QtQuick.Controls
import Tandrel.Presentation

// White, outlined, rounded. A password field starts obscured and has an eye toggle.
Column {
    id: root
    property string hintText
    // "plain", "email" or "password"; only "password" changes the behaviour.
    property string fieldType: "plain"
    property string errorText: ""
    property alias text: field.text
    signal changed(string text)
    // Enter or Return in the field.
    signal submitted()
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    property bool obscured: fieldType === "password"
    spacing: 4 * k
    width: 320 * k

    TextField {
        id: field
        width: root.width
        height: 44 * root.k
        placeholderText: root.hintText
        placeholderTextColor: Qt.rgba(0x2C / 255, 0x2C / 255, 0x2C / 255, 0.5)
        font.family: Theme.fontFamily
        font.pixelSize: Math.max(1, 16 * root.k)
        color: "#2C2C2C"
        echoMode: root.obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        inputMethodHints: root.fieldType === "email" ? Qt.ImhEmailCharactersOnly
                        : root.obscured ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText) : Qt.ImhNone
        rightPadding: root.fieldType === "password" ? 36 * root.k : 8 * root.k
        background: Rectangle {
            radius: 8 * root.k
            color: "white"
            border.width: 1
            border.color: root.errorText !== "" ? Theme.error : "#BDBDBD"
        }
        onTextChanged: root.changed(text)
        onAccepted: root.submitted()

        Item {
            visible: root.fieldType === "password"
            anchors.right: parent.right; anchors.rightMargin: 8 * root.k; anchors.verticalCenter: parent.verticalCenter
            width: 22 * root.k; height: width
            TintedIcon { anchors.fill: parent; name: root.obscured ? "ic_password_hidden" : "ic_password_shown"; color: "#2C2C2C" }
            MouseArea { anchors.fill: parent; onClicked: root.obscured = !root.obscured }
        }
    }
    AppText {
        visible: root.errorText !== ""
        width: root.width
        textStyle: "caption"
        color: Theme.error
        text: root.errorText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
