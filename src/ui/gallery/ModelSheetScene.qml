import QtQuick
import Brisel

// The model sheet over a dimmed page, and its embedded form beside it as the settings page shows it.
Rectangle {
    id: scene
    // The scene's state: the gallery's app root over fixtures.
    property AppRoot app: null
    readonly property AppModel model: app ? app.model : null
    readonly property ToastCenter toasts: app ? app.toasts : null
    color: Qt.rgba(0.07, 0.07, 0.07, 0.25)
    Row {
        anchors.centerIn: parent
        spacing: 32
        ModelSheet { app: scene.app }
        Rectangle {
            width: 520
            height: embedded.height + 40
            color: Theme.bg
            radius: 14
            ModelSheet {
                id: embedded
                x: 20
                y: 20
                width: 480
                embedded: true
                app: scene.app
            }
        }
    }
}
