import QtQuick
import Tandrel.Presentation

// The mini window's body: the voice rings, the two mute buttons and the quick links, in a
// centred column. While the microphone is muted, animated spaces open above the rings and around
// the buttons.
Item {
    id: content
    property bool microphoneMuted: true
    property bool speakerMuted: false
    // "regular" or "large"
    property string displayMode: "regular"
    signal microphoneAction()
    signal speakerAction()
    // A quick link: the route's name.
    signal linkAction(string route)

    readonly property bool large: displayMode === "large"
    readonly property real ringSide: large ? 42 : 29
    readonly property real containerSide: large ? 84 : 57
    readonly property real mutedTopSpace: large ? 48 : 22
    readonly property real linkIconSize: large ? 26 : 18
    readonly property real linkSpacing: large ? 32 : 22

    Column {
        anchors.centerIn: parent

        AnimatedSizeBox {
            objectName: "topSpace"
            width: 1
            height: content.microphoneMuted ? content.mutedTopSpace : 0
        }
        MorphWidgetWrapper {
            objectName: "morphWidget"
            anchors.horizontalCenter: parent.horizontalCenter
            width: implicitWidth
            height: implicitHeight
            ringSize: Qt.size(content.ringSide, content.ringSide)
            containerSize: Qt.size(content.containerSide, content.containerSide)
            strokeWidth: 1
        }
        AnimatedSizeBox {
            objectName: "aboveButtonsSpace"
            width: 1
            height: content.microphoneMuted ? 4 : 0
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            SoundIcon {
                objectName: "speakerButton"
                size: 16
                isOn: !content.speakerMuted
                onClicked: content.speakerAction()
            }
            MicrophoneIcon {
                objectName: "microphoneButton"
                size: 16
                isOn: !content.microphoneMuted
                onClicked: content.microphoneAction()
            }
        }
        AnimatedSizeBox {
            objectName: "belowButtonsSpace"
            width: 1
            height: content.microphoneMuted ? 4 : 0
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: links.implicitWidth + 2 * 32
            implicitHeight: links.implicitHeight + 2 * 10
            width: implicitWidth
            height: implicitHeight
            QuickNavigationContainer {
                id: links
                objectName: "quickLinks"
                anchors.centerIn: parent
                iconSize: content.linkIconSize
                spacing: content.linkSpacing
                navigates: false
                onLinkTapped: (route) => content.linkAction(route)
            }
        }
    }
}
