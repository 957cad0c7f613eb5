import QtQuick
import QtQuick.Controls.impl

// One of our images from assets/images/, drawn in a single colour.
ColorImage {
    property string name
    source: name === "" ? "" : "qrc:/Tandrel/Presentation/images/" + name + ".svg"
    sourceSize.width: width
    sourceSize.height: height
    fillMode: Image.PreserveAspectFit
}
