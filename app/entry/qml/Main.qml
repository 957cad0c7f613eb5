import QtQuick
import QtQuick.Controls
import Tandrel.Dependencies
import Tandrel.Presentation

ApplicationWindow {
    id: window
    width: 960
    height: 600
    visible: true
    title: Qt.application.name
    // What shows where no page paints, as under a page that slides in: the screens' dark, never
    // the style's light grey.
    color: Theme.backgroundEnd

    // The delegate whose container the root view builds; set by the entry.
    property QtObject dependencies: null

    DependenciesProviderWidget {
        objectName: "dependenciesProvider"
        anchors.fill: parent
        delegate: window.dependencies
        applicationModule: "Tandrel.Presentation"
        applicationType: "AppRoot"
        loading: Component { LoadingWidget {} }
        error: Component { DependenciesErrorView {} }
    }
}
