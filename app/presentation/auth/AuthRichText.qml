import QtQuick
import Tandrel.Presentation

// A rich text of the table: plain pieces around one tappable part, all as plain text.
Row {
    id: root
    property string textKey
    property string textStyle: "caption"
    signal partTapped()
    readonly property var pieces: TranslationProvider.rich(textKey)

    AppText { textStyle: root.textStyle; text: root.pieces.before }
    AppText {
        objectName: "link"
        textStyle: root.textStyle
        font.weight: 700
        font.underline: true
        color: Theme.primary
        text: root.pieces.part
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.partTapped() }
    }
    AppText { textStyle: root.textStyle; text: root.pieces.after }
}
