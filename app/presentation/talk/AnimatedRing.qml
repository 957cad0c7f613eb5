import QtQuick

// One ring of a group: a circle outline that pulses between 1.0 and 1.2 while the group is
// active. The design calls it _AnimatedRing; QML type names cannot start with an underscore.
Item {
    id: ring
    // 0 (outermost) to 4; each ring reacts 20 ms after the one outside it.
    property int position: 0
    property bool active: false
    property int pulseDuration: 400
    property real radius: 10
    property real strokeWidth: 1
    property color color: "white"
    property real pulseScale: 1.0
    readonly property bool pulsing: pulse.running

    width: 2 * radius
    height: 2 * radius

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: ring.strokeWidth
        border.color: ring.color
        scale: ring.pulseScale
        antialiasing: true
    }

    SequentialAnimation {
        id: pulse
        loops: Animation.Infinite
        NumberAnimation {
            target: ring; property: "pulseScale"; to: 1.2; duration: ring.pulseDuration
            easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]
        }
        NumberAnimation {
            target: ring; property: "pulseScale"; to: 1.0; duration: ring.pulseDuration
            easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]
        }
    }
    NumberAnimation {
        id: settle
        target: ring; property: "pulseScale"; to: 1.0
        easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]
    }
    // Restarting drops a reaction still waiting: only the latest change of the flag counts.
    SequentialAnimation {
        id: reaction
        PauseAnimation { duration: ring.position * 20 }
        ScriptAction { script: ring.react() }
    }
    onActiveChanged: reaction.restart()

    function react() {
        if (active) {
            if (!pulse.running) {
                settle.stop()
                pulse.start()
            }
        } else {
            pulse.stop()
            settle.duration = Math.max(1, (pulseScale - 1.0) / 0.2 * pulseDuration)
            settle.start()
        }
    }
}
