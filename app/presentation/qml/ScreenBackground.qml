import QtQuick
import Tandrel.Presentation

// The screens' vertical background gradient, filling the item it is put in.
Rectangle {
    anchors.fill: parent
    gradient: Gradient {
        GradientStop { position: 0; color: Theme.backgroundStart }
        GradientStop { position: 1; color: Theme.backgroundEnd }
    }
}
