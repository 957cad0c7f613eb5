import QtQuick

// Shown when the container could not be built: the error's own text, as plain text.
Rectangle {
    id: root
    property string errorText
    color: "#7a1010"

    Text {
        objectName: "errorText"
        anchors.fill: parent
        anchors.margins: 24
        text: root.errorText
        textFormat: Text.PlainText
        color: "#ffee58"
        font.pixelSize: 16
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
}
