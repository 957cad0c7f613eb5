import QtQuick
import Tandrel.Presentation

// The audio settings page. Its holder is made when the page shows and closed when it goes.
BlocScope {
    id: scope
    bloc: "SettingsAudioScreenCubit"
    readonly property QtObject cubit: BlocHooks.useBloc(scope, "SettingsAudioScreenCubit")
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    // The system's folder dialog unless someone hands in another picker.
    property FolderPicker folderPicker: systemPicker

    PlatformFolderPicker { id: systemPicker }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.height + 48 * scope.k
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: page
            x: 24 * scope.k
            y: 24 * scope.k
            width: parent.width - 48 * scope.k
            spacing: 20 * scope.k

            Row {
                spacing: 8 * scope.k
                GoBackButton {
                    objectName: "pageBackButton"
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: NavigationController.navigate(["talk"])
                }
                CurrentSettingsRouteWidget { anchors.verticalCenter: parent.verticalCenter }
            }
            AudioDeviceSettingsSection { objectName: "audioDeviceSection"; cubit: scope.cubit }
            SettingsSectionDivider { width: page.width }
            AudioDAWSettingsSection { objectName: "dawSection"; cubit: scope.cubit }
            SettingsSectionDivider { width: page.width }
            SessionLocationPathSelectionSection {
                objectName: "sessionLocationSection"
                cubit: scope.cubit
                picker: scope.folderPicker
            }
        }
    }
}
