import QtQuick
import Tandrel.Presentation

// An icon with hover and selected looks. A press previews the other state until release.
Item {
    id: root
    property string icon
    property string hoverIcon: ""
    property string selectedIcon: ""
    property bool selected: false
    property real size: 24
    property real outerSpacing: 0
    signal clicked()

    readonly property bool hovered: mouse.containsMouse
    readonly property bool effectiveSelected: mouse.pressed ? !selected : selected
    readonly property string currentIcon: hovered ? (hoverIcon || icon) : effectiveSelected ? (selectedIcon || icon) : icon
    readonly property color currentColor: hovered ? Theme.iconHovered : effectiveSelected ? Theme.iconSelected : Theme.iconNormal

    implicitWidth: size + 2 * outerSpacing
    implicitHeight: size + 2 * outerSpacing

    // Two layers cross-fade over 200 ms when the look changes.
    property bool showFirst: true
    property string firstIcon: currentIcon
    property color firstColor: currentColor
    property string secondIcon
    property color secondColor
    onCurrentIconChanged: swap()
    onCurrentColorChanged: swap()
    function swap() {
        if (showFirst) { secondIcon = currentIcon; secondColor = currentColor }
        else { firstIcon = currentIcon; firstColor = currentColor }
        showFirst = !showFirst
    }

    TintedIcon {
        x: root.outerSpacing; y: root.outerSpacing; width: root.size; height: root.size
        name: root.firstIcon; color: root.firstColor
        opacity: root.showFirst ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: root.showFirst ? Easing.InQuad : Easing.OutQuad } }
    }
    TintedIcon {
        x: root.outerSpacing; y: root.outerSpacing; width: root.size; height: root.size
        name: root.secondIcon; color: root.secondColor
        opacity: root.showFirst ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: root.showFirst ? Easing.OutQuad : Easing.InQuad } }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
