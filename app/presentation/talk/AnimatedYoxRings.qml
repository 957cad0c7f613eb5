import QtQuick
import Tandrel.Presentation

// One group of five rings in a square of the largest diameter, outermost painted first. The
// group pulses while its level is above 0.2.
Item {
    id: group
    property real level: 0
    property real largestDiameter: 150
    property real smallestDiameter: 90
    property real strokeWidth: 1.5
    property color color: "white"
    property bool active: false
    readonly property var diameters: VoiceRings.diameters(largestDiameter, smallestDiameter)

    width: largestDiameter
    height: largestDiameter

    onLevelChanged: active = VoiceRings.activeAfter(active, level)
    Component.onCompleted: active = VoiceRings.activeAfter(active, level)

    Repeater {
        model: 5
        AnimatedRing {
            anchors.centerIn: parent
            position: index
            active: group.active
            radius: group.diameters[index] / 2
            strokeWidth: group.strokeWidth
            color: group.color
        }
    }
}
