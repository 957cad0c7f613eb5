import QtQuick

// The page of "/news": an empty placeholder for now.
Item {
}
