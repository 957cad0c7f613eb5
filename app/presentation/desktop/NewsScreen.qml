import QtQuick
import Tandrel.Presentation

// The page of "/news": a placeholder that names where the user is.
Item {
    objectName: "newsPage"
    AppText {
        anchors.centerIn: parent
        textStyle: "headline"
        text: TranslationProvider.text("desktopDrawer.news")
    }
}
