import QtQuick
import Tandrel.Presentation

// Closed at start; the header toggles it; an option closes it, then runs its action.
Row {
    id: root
    property string label
    property string value
    // [{ text: "...", action: function() {...} }, ...]
    property var options: []
    property bool open: false
    // Shown instead of the value when there is nothing to choose from; the menu then stays shut.
    property string emptyText: ""
    readonly property bool empty: options.length === 0 && emptyText !== ""
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    AppText { width: 150 * root.k; textStyle: "label"; text: root.label; height: 32 * root.k; verticalAlignment: Text.AlignVCenter }
    Column {
        spacing: 1
        clip: true
        height: open ? implicitHeight : 32 * root.k
        Behavior on height { NumberAnimation { duration: 200 } }
        SettingsDropDownMenuItem {
            objectName: "menuHeader"
            header: true
            // Without a choice there is nothing to mark: the line alone, no arrow or check.
            glyphs: !root.empty
            text: root.empty ? root.emptyText : root.value
            textColor: root.open ? Theme.fieldHighlight : "white"
            onClicked: root.open = root.empty ? false : !root.open
        }
        Repeater {
            model: root.options
            SettingsDropDownMenuItem {
                required property var modelData
                text: modelData.text
                textColor: Theme.fieldBackground
                opacity: root.open ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                onClicked: {
                    root.open = false
                    if (modelData.action)
                        modelData.action()
                }
            }
        }
    }
}
