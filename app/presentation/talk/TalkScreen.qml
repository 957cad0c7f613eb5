import QtQuick
import QtQuick.Layouts
import Tandrel.Presentation

// "/talk": the voice rings, the speaker and microphone toggles and the quick-navigation bar. It
// reads the application's agent holder and shows no text of its own.
Item {
    id: screen
    readonly property QtObject agent: BlocHooks.useBloc(screen, "YoxAgentCubit")
    readonly property bool microphoneMuted: agent ? agent.isMicrophoneMuted : true
    readonly property bool speakerMuted: agent ? agent.isSpeakerMuted : false
    readonly property real k: Theme.spFactor(Window.width, Window.height)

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
