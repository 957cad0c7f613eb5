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
        x: (box.width - width) / 2 + box.lerp("assistantX")
        y: (box.height - height) / 2 + box.lerp("assistantY")
        level: box.assistantLevel
        largestDiameter: box.containerSize.height
        smallestDiameter: box.ringSize.height
        strokeWidth: box.strokeWidth
        color: box.assistantColor
    }
    AnimatedYoxRings {
        objectName: "userRings"
        x: (box.width - width) / 2 + box.lerp("userX")
        y: (box.height - height) / 2 + box.lerp("userY")
        level: box.userLevel
        largestDiameter: box.containerSize.height
        smallestDiameter: box.ringSize.height
        strokeWidth: box.strokeWidth
        color: box.userColor
    }
}
