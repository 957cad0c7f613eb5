import QtQuick
import Tandrel.Presentation

// One entry of the settings menu; selected while the current path lies under its route.
AppText {
    id: root
    property string routePath
    signal clicked()
    readonly property bool selected: NavigationController.path.startsWith(root.routePath)
    textStyle: "body"
    color: selected ? Theme.onPrimary : Theme.fieldBackground
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.clicked() }
}
