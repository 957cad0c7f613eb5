import QtQuick
import Tandrel.Presentation

// The microphone and the speaker: one drop-down each, offering the devices in list order.
Column {
    id: root
    property QtObject cubit
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    readonly property var title: TranslationProvider.rich("settings.audio.audioSectionTitle")
    spacing: 16 * k

    function optionsOf(devices, choose) {
        return (devices || []).map((device, index) => ({ text: device.name, action: () => choose(index) }))
    }

    Row {
        AppText { textStyle: "body"; text: root.title.before }
        AppText { textStyle: "bodyBold"; text: root.title.part }
        AppText { textStyle: "body"; text: root.title.after }
    }
    SettingsDropDownMenu {
        objectName: "audioInputMenu"
        label: TranslationProvider.text("settings.audio.audioInput")
        value: root.cubit && root.cubit.selectedInputDevice ? root.cubit.selectedInputDevice.name : ""
        options: root.cubit ? root.optionsOf(root.cubit.inputDevices, index => root.cubit.chooseInputDevice(index)) : []
        emptyText: TranslationProvider.text("settings.audio.noDevices")
    }
    SettingsDropDownMenu {
        objectName: "audioOutputMenu"
        label: TranslationProvider.text("settings.audio.audioOutput")
        value: root.cubit && root.cubit.selectedOutputDevice ? root.cubit.selectedOutputDevice.name : ""
        options: root.cubit ? root.optionsOf(root.cubit.outputDevices, index => root.cubit.chooseOutputDevice(index)) : []
        emptyText: TranslationProvider.text("settings.audio.noDevices")
    }
}
