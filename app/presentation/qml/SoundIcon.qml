import QtQuick

InteractiveIconWidget {
    property bool isOn: false
    icon: "ic_sound_off"
    selectedIcon: "ic_sound_on"
    hoverIcon: isOn ? "ic_sound_off" : "ic_sound_on"
    selected: isOn
}
