import QtQuick

// The device settings page holds nothing yet.
Item {
    objectName: "settingsDevicePage"
}
