import QtQuick

// Hover shows what a click will do: the other state's image.
InteractiveIconWidget {
    property bool isOn: false
    icon: "microphone-off"
    selectedIcon: "microphone-on"
    hoverIcon: isOn ? "microphone-off" : "microphone-on"
    selected: isOn
}
