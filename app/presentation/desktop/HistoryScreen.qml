import QtQuick
import Tandrel.Presentation

// The page of "/history": a placeholder that names where the user is.
Item {
    objectName: "historyPage"
    AppText {
        anchors.centerIn: parent
        textStyle: "headline"
        text: TranslationProvider.text("desktopDrawer.history")
    }
}
