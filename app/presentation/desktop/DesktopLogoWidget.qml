import QtQuick
import Tandrel.Presentation

// The logo, with a hidden gesture: five taps, each less than 2 s after the one before, ask for
// the debug menu.
Item {
    id: logo
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    readonly property QtObject desktopCubit: BlocHooks.useBloc(logo, "DesktopCubit")
    property int tapCount: 0

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    function tap() {
        resetTimer.stop()
        tapCount += 1
        if (tapCount < 5) {
            resetTimer.start()
            return
        }
        tapCount = 0
        if (desktopCubit)
            desktopCubit.onShowDebugMenuTriggered()
    }

    // Goes with the logo when it is removed.
    Timer {
        id: resetTimer
        objectName: "logoTapTimer"
        interval: 2000
        onTriggered: logo.tapCount = 0
    }

    Row {
        id: row
        spacing: 6 * logo.k
        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            height: 26 * logo.k
            width: height
            name: "logo_icon"
            color: Theme.primary
        }
        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            height: 14 * logo.k
            width: height * 5
            name: "logo_name"
            color: Theme.onPrimary
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: logo.tap()
    }
}
