import QtQuick
import Tandrel.Presentation

// Every text of the interface: plain text (names, paths and devices are never markup), in "Inter",
// one of the theme's styles, scaled by sp.
Text {
    id: root
    // "headline", "body", "bodyBold", "caption", "captionBold", "hint" or "label"
    property string textStyle: "body"
    property real k: Theme.spFactor(Window.width, Window.height)
    // From the theme's one table of styles.
    readonly property var _style: Theme.textStyle(textStyle)
    textFormat: Text.PlainText
    font.family: Theme.fontFamily
    font.weight: _style.weight
    font.pixelSize: Math.max(1, _style.size * k)
    color: Theme.onPrimary
    opacity: _style.opacity
}
