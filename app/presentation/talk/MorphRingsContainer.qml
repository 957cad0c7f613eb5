import QtQuick
import Tandrel.Presentation

// The two ring groups: side by side while pending, stacked (assistant above) otherwise. A change
// moves the box height and both offsets over 300 ms from the previous targets to the new ones.
Item {
    id: box
    // "pending", "conversation" or "processing"
    property string morphState: "pending"
    property real assistantLevel: 0
    property real userLevel: 0
    property size containerSize: Qt.size(150, 150)
    property size ringSize: Qt.size(75, 75)
    property real strokeWidth: 1.5
    property color assistantColor: Theme.voiceSecondary
    property color userColor: Theme.voiceSecondary
    // The turn of the whole display about its centre, in degrees clockwise. The rings are
    // circles, so turning the display only moves the two group centres: they are turned here
    // instead of transforming every ring, which costs the software renderer a frame's budget.
    property real rotationAngle: 0
    readonly property real cosine: Math.cos(rotationAngle * Math.PI / 180)
    readonly property real sine: Math.sin(rotationAngle * Math.PI / 180)

    readonly property var targets: VoiceRings.targets(morphState, containerSize.width, containerSize.height)
    property var fromTargets: null
    property var toTargets: null
    property real progress: 1
    readonly property bool moving: transition.running

    function lerp(key) {
        if (!toTargets)
            return targets[key]
        return fromTargets[key] + (toTargets[key] - fromTargets[key]) * progress
    }
    function turnedX(prefix) {
        return lerp(prefix + "X") * cosine - lerp(prefix + "Y") * sine
    }
    function turnedY(prefix) {
        return lerp(prefix + "X") * sine + lerp(prefix + "Y") * cosine
    }
    function sameTargets(a, b) {
        return a.boxHeight === b.boxHeight && a.userX === b.userX && a.userY === b.userY
            && a.assistantX === b.assistantX && a.assistantY === b.assistantY
    }

    readonly property real boxHeight: lerp("boxHeight")
    width: containerSize.width
    height: boxHeight
    implicitWidth: width
    implicitHeight: height

    Component.onCompleted: {
        fromTargets = targets
        toTargets = targets
    }
    onTargetsChanged: {
        if (!toTargets || sameTargets(targets, toTargets))
            return
        fromTargets = toTargets
        toTargets = targets
        transition.restart()
    }

    NumberAnimation {
        id: transition
        target: box; property: "progress"; from: 0; to: 1; duration: 300
        easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]
    }

    AnimatedYoxRings {
        objectName: "assistantRings"
        x: (box.width - width) / 2 + box.turnedX("assistant")
        y: (box.height - height) / 2 + box.turnedY("assistant")
        level: box.assistantLevel
        largestDiameter: box.containerSize.height
        smallestDiameter: box.ringSize.height
        strokeWidth: box.strokeWidth
        color: box.assistantColor
    }
    AnimatedYoxRings {
        objectName: "userRings"
        x: (box.width - width) / 2 + box.turnedX("user")
        y: (box.height - height) / 2 + box.turnedY("user")
        level: box.userLevel
        largestDiameter: box.containerSize.height
        smallestDiameter: box.ringSize.height
        strokeWidth: box.strokeWidth
        color: box.userColor
    }
}
