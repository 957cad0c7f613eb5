import QtQuick
import Tandrel.Presentation

// Shows the search affordance only: no input, no action.
Rectangle {
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    implicitWidth: 300 * k
    implicitHeight: 48 * k
    color: Theme.searchBackground
    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 12 * parent.k
        spacing: 8 * parent.k
        TintedIcon { width: 24 * parent.parent.k; height: width; name: "search-normal"; color: Theme.searchText }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: "caption"; font.weight: 500; color: Theme.searchText
            text: TranslationProvider.text("desktopDrawer.search")
        }
    }
}
