import QtQuick
import Tandrel.Presentation

// "/mini": a small remote control of the conversation over the two application-wide holders.
// Each of its five buttons reports to the click guard first, so the focus gain of a click on the
// unfocused window does not also bring the desktop window.
Item {
    id: screen
    // From the route's query: "regular" or "large".
    property string miniDisplayMode: NavigationController.miniDisplayMode !== "" ? NavigationController.miniDisplayMode : "regular"
    readonly property bool large: miniDisplayMode === "large"

    readonly property QtObject agent: BlocHooks.useBloc(screen, "YoxAgentCubit")
    readonly property QtObject windowManager: BlocHooks.useBloc(screen, "DesktopWindowManagerCubit")
    readonly property QtObject windowEffects: BlocHooks.useBlocEffects(screen, "DesktopWindowManagerEffect")

    readonly property bool microphoneMuted: agent ? agent.isMicrophoneMuted : true
    readonly property bool speakerMuted: agent ? agent.isSpeakerMuted : false
    readonly property string realtimeState: agent ? agent.openAiConnectionState : "disconnected"
    readonly property string dawState: agent ? agent.dawConnectionState : "disconnected"
    readonly property bool isPinnedToTop: windowManager ? windowManager.isPinnedToTop : true

    // Back to the desktop shell at once, with the drawer open when asked. GoToMiniScreen is the
    // shell's business, not this screen's.
    Connections {
        target: screen.windowEffects
        ignoreUnknownSignals: true
        function onGoToDesktopScreen(route, openDrawerMenu) {
            // Only the talk route takes the desktop record; a quick link's page opens plainly.
            if (!route || route === "talk")
                NavigationController.navigate(["talk"], { useAnimation: false, openDrawerMenu: openDrawerMenu })
            else
                NavigationController.navigate([route])
        }
    }

    function guarded(action) {
        MiniClickGuard.onActionButtonClick(screen)
        action()
    }

    // The screen's own background: nothing else paints under the mini window.
    ScreenBackground {
        objectName: "miniBackground"
    }

    MiniScreenContent {
        objectName: "miniContent"
        anchors.fill: parent
        anchors.bottomMargin: screen.large ? 25 : 0
        microphoneMuted: screen.microphoneMuted
        speakerMuted: screen.speakerMuted
        displayMode: screen.miniDisplayMode
        onMicrophoneAction: screen.guarded(function () {
            if (screen.microphoneMuted) screen.agent.onUnmuteMicrophoneClick()
            else screen.agent.onMuteMicrophoneClick()
        })
        // The desktop window comes back at the linked page: the mini window is too small for it.
        onLinkAction: (route) => screen.guarded(function () { screen.windowManager.goToDesktopModeAt(route) })
        onSpeakerAction: screen.guarded(function () {
            if (screen.speakerMuted) screen.agent.onUnmuteSpeakerClick()
            else screen.agent.onMuteSpeakerClick()
        })
    }
    DesktopHeaderMini {
        objectName: "miniHeader"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: screen.large ? 25 : 14
        anchors.leftMargin: screen.large ? 19 : 12
        anchors.rightMargin: screen.large ? 19 : 12
        realtimeState: screen.realtimeState
        dawState: screen.dawState
        pinned: screen.isPinnedToTop
        displayMode: screen.miniDisplayMode
        onMenuAction: screen.guarded(function () { screen.windowManager.goToDesktopMode(true) })
        onExpandAction: screen.guarded(function () { screen.windowManager.goToDesktopMode(false) })
        onPinAction: screen.guarded(function () { screen.windowManager.onPinToTopTap() })
    }
}
