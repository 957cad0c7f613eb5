import QtQuick
import Tandrel.Presentation

// The voice rings of the bound agent holder, with the live levels, turning once every 2.5 s
// while a sub-agent runs. When it stops, the current turn is completed first.
Item {
    id: wrapper
    property size ringSize: Qt.size(75, 75)
    property size containerSize: Qt.size(150, 150)
    property real strokeWidth: 1.5

    readonly property QtObject agent: BlocHooks.useBloc(wrapper, "YoxAgentCubit")
    readonly property bool microphoneMuted: agent ? agent.isMicrophoneMuted : true
    readonly property bool speakerMuted: agent ? agent.isSpeakerMuted : false
    readonly property string morphState:
        VoiceRings.morphState(agent ? agent.orchestratorAgentState : "idle", microphoneMuted)
    // 0..1 of the current turn.
    property real turn: 0
    readonly property bool turning: spin.running

    implicitWidth: rings.width
    implicitHeight: rings.height

    VoiceLevels { id: levels }

    // One run is one turn; at its end the next starts only while still processing.
    NumberAnimation {
        id: spin
        target: wrapper; property: "turn"; to: 1
        onFinished: {
            wrapper.turn = 0
            if (wrapper.morphState === "processing")
                wrapper.startTurn()
        }
    }
    function startTurn() {
        spin.stop()
        spin.from = turn
        spin.duration = Math.max(1, (1 - turn) * 2500)
        spin.start()
    }
    onMorphStateChanged: {
        if (morphState === "processing" && !spin.running)
            startTurn()
    }
    Component.onCompleted: {
        if (morphState === "processing")
            startTurn()
    }

    MorphRingsContainer {
        id: rings
        objectName: "morphRings"
        anchors.centerIn: parent
        rotationAngle: wrapper.turn * 360
        morphState: wrapper.morphState
        assistantLevel: levels.receiverLevel
        userLevel: levels.senderLevel
        containerSize: wrapper.containerSize
        ringSize: wrapper.ringSize
        strokeWidth: wrapper.strokeWidth
        assistantColor: VoiceRings.assistantColor(wrapper.morphState, wrapper.speakerMuted)
        userColor: VoiceRings.userColor(wrapper.morphState, wrapper.microphoneMuted)
    }
}
