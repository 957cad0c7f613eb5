import QtQuick

// The page of "/history": an empty placeholder for now.
Item {
}
