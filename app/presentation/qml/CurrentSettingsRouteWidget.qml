import QtQuick
import Tandrel.Presentation

Row {
    readonly property string pageKey: NavigationController.path.indexOf("/settings/audio") !== -1 ? "settings.audioSettings"
                                    : NavigationController.path.indexOf("/settings/device") !== -1 ? "settings.deviceSettings" : ""
    AppText { textStyle: "body"; font.weight: 100; text: TranslationProvider.text("settings.name") + " > " }
    AppText { textStyle: "bodyBold"; text: parent.pageKey === "" ? "" : TranslationProvider.text(parent.pageKey) }
}
