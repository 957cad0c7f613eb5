import QtQuick
import Tandrel.Presentation

// The folder new Pro Tools sessions are saved to. The picker starts at the default folder; a
// cancelled picker changes nothing.
Row {
    id: root
    property QtObject cubit
    property FolderPicker picker: null
    readonly property real k: Theme.spFactor(Window.width, Window.height)

    AppText {
        width: 150 * root.k
        anchors.verticalCenter: parent.verticalCenter
        textStyle: "label"
        text: TranslationProvider.text("settings.sessionLocation.saveSession")
    }
    DirectorySelectionWidget {
        objectName: "sessionLocationSelector"
        path: root.cubit ? root.cubit.sessionLocationPath : ""
        initialDirectory: root.cubit ? root.cubit.defaultSessionFolder() : ""
        dialogTitle: TranslationProvider.text("settings.sessionLocation.selectSessionLocationDialogTitle")
        picker: root.picker
        onSelected: (path) => { if (root.cubit) root.cubit.chooseSessionLocationPath(path) }
    }
}
