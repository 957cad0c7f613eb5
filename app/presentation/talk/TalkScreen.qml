import QtQuick
import QtQuick.Layouts
import Tandrel.Presentation

// "/talk": the voice rings, the speaker and microphone toggles and the quick-navigation bar. It
// reads the application's agent holder; its one line of text says when the conversation is not up.
Item {
    id: screen
    readonly property QtObject agent: BlocHooks.useBloc(screen, "YoxAgentCubit")
    readonly property bool microphoneMuted: agent ? agent.isMicrophoneMuted : true
    readonly property bool speakerMuted: agent ? agent.isSpeakerMuted : false
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    readonly property string connection: agent ? agent.openAiConnectionState : "disconnected"

    // A conversation that is down never looks live: the rings alone would not say so.
    AppText {
        objectName: "connectionStatus"
        anchors.top: parent.top
        anchors.topMargin: 12 * screen.k
        anchors.horizontalCenter: parent.horizontalCenter
        visible: screen.connection !== "connected"
        text: screen.connection === "connecting" ? "Connecting to the assistant…"
                                                 : "The assistant is not connected; reconnecting…"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: 24 * screen.k
        spacing: 24 * screen.k

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            MorphWidgetWrapper {
                objectName: "morphWidget"
                anchors.centerIn: parent
                ringSize: Qt.size(75 * screen.k, 75 * screen.k)
                containerSize: Qt.size(150 * screen.k, 150 * screen.k)
                strokeWidth: 1.5 * screen.k
            }
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 25 * screen.k
            SoundIcon {
                objectName: "speakerToggle"
                anchors.verticalCenter: parent.verticalCenter
                size: 30 * screen.k
                isOn: !screen.speakerMuted
                onClicked: screen.speakerMuted ? screen.agent.onUnmuteSpeakerClick() : screen.agent.onMuteSpeakerClick()
            }
            MicrophoneIcon {
                objectName: "microphoneToggle"
                anchors.verticalCenter: parent.verticalCenter
                size: 30 * screen.k
                isOn: !screen.microphoneMuted
                onClicked: screen.microphoneMuted ? screen.agent.onUnmuteMicrophoneClick() : screen.agent.onMuteMicrophoneClick()
            }
        }
        QuickNavigationContainer {
            objectName: "quickNavigation"
            Layout.alignment: Qt.AlignHCenter
            iconSize: 30 * screen.k
        }
    }
}
