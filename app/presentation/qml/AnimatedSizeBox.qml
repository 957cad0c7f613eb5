import QtQuick

Item {
    Behavior on height { NumberAnimation { duration: 300 } }
}
