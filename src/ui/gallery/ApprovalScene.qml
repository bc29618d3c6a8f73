import QtQuick
import Brisel

// The approval sheet before its scan has revealed the checks.
Rectangle {
    // The scene's state: the gallery's app root over fixtures.
    property AppRoot app: null
    readonly property AppModel model: app ? app.model : null
    readonly property ToastCenter toasts: app ? app.toasts : null
    color: "#8a8a8a"
    ApprovalSheet {
        anchors.centerIn: parent
        app: parent.app
        autoScan: false
    }
}
