import QtQuick
import Tandrel.Presentation

Item {
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    implicitWidth: 400 * k
    implicitHeight: 1 * k
    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 0.5; color: Theme.fieldHighlight }
}
