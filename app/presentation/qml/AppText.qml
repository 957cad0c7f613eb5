import QtQuick
import Tandrel.Presentation

// Every text of the interface: plain text (names, paths and devices are never markup), in "Inter",
// one of the theme's styles, scaled by sp.
Text {
    id: root
    // "headline", "body", "bodyBold", "caption", "captionBold", "hint" or "label"
    property string textStyle: "body"
    property real k: Theme.spFactor(Window.width, Window.height)
    readonly property var _style: ({
        headline: [700, 32, 1.0], body: [400, 16, 1.0], bodyBold: [700, 16, 1.0],
        caption: [400, 14, 1.0], captionBold: [700, 14, 1.0], hint: [400, 10, 0.5], label: [400, 12, 1.0]
    })[textStyle]
    textFormat: Text.PlainText
    font.family: Theme.fontFamily
    font.weight: _style[0]
    font.pixelSize: Math.max(1, _style[1] * k)
    color: Theme.onPrimary
    opacity: _style[2]
}
