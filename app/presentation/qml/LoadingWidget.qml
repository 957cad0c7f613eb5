import QtQuick
import Tandrel.Presentation

// The background gradient runs from near the top right to the bottom centre.
Rectangle {
    id: root
    anchors.fill: parent
    Rectangle {
        // A rotated square larger than the view carries the diagonal gradient; the stops put the
        // first colour at the top right corner and the last at the bottom centre of a 960 × 600 view.
        readonly property real span: Math.sqrt(root.width * root.width + root.height * root.height) * 1.5
        width: span; height: span
        anchors.centerIn: parent
        rotation: Math.atan2(root.width / 2, root.height) * 180 / Math.PI
        gradient: Gradient {
            GradientStop { position: 0.185; color: Theme.backgroundStart }
            GradientStop { position: 0.638; color: Theme.backgroundEnd }
        }
    }
    clip: true
    ProgressCircle {
        objectName: "progress"
        anchors.centerIn: parent
        color: Theme.primary
    }
}
