import QtQuick
import Brisel

// The model prompt over an empty chat, as the composer places it: 14 points above the text box.
Rectangle {
    id: scene
    // The scene's state: the gallery's app root over fixtures.
    property AppRoot app: null
    readonly property AppModel model: app ? app.model : null
    readonly property ToastCenter toasts: app ? app.toasts : null
    color: Theme.bg
    Column {
        x: 40
        width: parent.width - 80
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        spacing: 14
        ModelPrompt { width: parent.width; app: scene.app }
        Rectangle { width: parent.width; height: 96; radius: 18; color: Theme.bg; border.color: Theme.border }
    }
}
