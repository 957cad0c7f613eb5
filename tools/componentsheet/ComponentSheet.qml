import QtQuick
import Tandrel.Presentation

// Every shared component once, on the screens' background: the screenshot sheet and the layout
// benchmark's subject. A tool, not part of the program.
Rectangle {
    id: sheet
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    gradient: Gradient {
        GradientStop { position: 0; color: Theme.backgroundStart }
        GradientStop { position: 1; color: Theme.backgroundEnd }
    }
    Flow {
        anchors.fill: parent
        anchors.margins: 16 * sheet.k
        spacing: 16 * sheet.k
        TextInputField { hintText: "Email address"; fieldType: "email" }
        TextInputField { hintText: "Password"; fieldType: "password"; text: "Secret12"; errorText: "Password must be at least 8 characters long" }
        PrimaryButton { width: 200 * sheet.k; title: "Log in" }
        PrimaryButton { width: 200 * sheet.k; title: "Log in"; loading: true }
        LoginWithProviderWidget {}
        InteractiveIconWidget { objectName: "iconNormal"; icon: "history"; size: 32 }
        InteractiveIconWidget { objectName: "iconSelected"; icon: "history"; size: 32; selected: true }
        MicrophoneIcon { isOn: true; size: 32 }
        MicrophoneIcon { isOn: false; size: 32 }
        SoundIcon { isOn: true; size: 32 }
        SoundIcon { isOn: false; size: 32 }
        ConnectionIndicator { objectName: "indicatorConnected"; dawState: "connected"; realtimeState: "connected" }
        ConnectionIndicator { objectName: "indicatorConnecting"; dawState: "connected"; realtimeState: "connecting" }
        ConnectionIndicator { objectName: "indicatorDisconnected"; dawState: "disconnected"; realtimeState: "connected" }
        LayoutSwitchWidget { desktop: true }
        LayoutSwitchWidget { desktop: false }
        GoBackButton {}
        ProfileImage { name: "  Jane   Doe "; size: 48 }
        ProfileImage { name: "élan"; size: 48 }
        QuickNavigationContainer {}
        YoxSearchBar {}
        CurrentSettingsRouteWidget {}
        SettingsSectionDivider {}
        SettingsDisplayOnlyWidget { label: "DAW"; value: "Pro Tools <b>not bold</b>" }
        DirectorySelectionWidget { path: "/home/user/Documents/Sessions" }
        SettingsDropDownMenu { label: "Audio input"; value: "Built-in Microphone"; options: [{ text: "USB Interface" }]; open: true }
        AnimatedSizeBox { width: 10; height: 10 }
    }
}
