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
    readonly property real k: Theme.spFactor(Window.width, Window.height)
    AppText { width: 150 * root.k; textStyle: "label"; text: root.label; height: 32 * root.k; verticalAlignment: Text.AlignVCenter }
    Column {
        spacing: 1
        clip: true
        height: open ? implicitHeight : 32 * root.k
        Behavior on height { NumberAnimation { duration: 200 } }
        SettingsDropDownMenuItem {
            header: true
            text: root.value
            textColor: root.open ? Theme.fieldHighlight : "white"
            onClicked: root.open = !root.open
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
