import QtQuick
import Tandrel.Presentation

// What both account screens share: the dark background, the close icon at the top right, the
// centred column (the screen's content) and the terms line at the bottom.
Item {
    id: root
    default property alias content: column.data
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    signal closeTapped()
    signal termsTapped()

    ScreenBackground {}
    InteractiveIconWidget {
        objectName: "closeIcon"
        anchors.top: parent.top; anchors.right: parent.right
        anchors.topMargin: 16 * root.k; anchors.rightMargin: 16 * root.k
        icon: "cross"
        size: 32 * root.k
        onClicked: root.closeTapped()
    }
    Flickable {
        id: flick
        anchors.top: parent.top; anchors.bottom: terms.top; anchors.bottomMargin: 8 * root.k
        anchors.horizontalCenter: parent.horizontalCenter
        width: column.width
        contentHeight: column.y + column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            y: Math.max(0, (flick.height - height) / 2)
            width: 400 * root.k
            spacing: 14 * root.k
        }
    }
    AuthRichText {
        id: terms
        objectName: "termsLine"
        anchors.bottom: parent.bottom; anchors.bottomMargin: 16 * root.k
        anchors.horizontalCenter: parent.horizontalCenter
        textKey: "auth.termsAndConditions"
        onPartTapped: root.termsTapped()
    }
}
