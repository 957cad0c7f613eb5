import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    width: 960
    height: 600
    visible: true
    title: Qt.application.name

    Label {
        anchors.centerIn: parent
        text: Qt.application.name
        font.pixelSize: 32
    }
}
