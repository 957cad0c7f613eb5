import QtQuick
import Tandrel.Presentation

// Which DAW the assistant drives and the sound card it reported; both read-only.
Column {
    id: root
    property QtObject cubit
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    spacing: 16 * k

    AppText { textStyle: "body"; text: TranslationProvider.text("settings.audio.dawSectionTitle") }
    SettingsDisplayOnlyWidget {
        objectName: "dawRow"
        label: TranslationProvider.text("settings.audio.daw")
        value: root.cubit ? TranslationProvider.text("dawType." + root.cubit.dawType) : ""
    }
    SettingsDisplayOnlyWidget {
        objectName: "dawSoundCardRow"
        label: TranslationProvider.text("settings.audio.dawSoundCard")
        value: root.cubit ? root.cubit.dawAudioEngineName : ""
    }
}
