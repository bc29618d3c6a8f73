import QtQuick
import Brisel

// The Private Cloud views over a given cloud status: the chat's banner with the mode menu under it
// (`view` "prompt"), the mode menu open ("menu"), or the settings page's Cloud tab ("settings").
Rectangle {
    id: scene
    // The scene's state: the gallery's app root over fixtures.
    property AppRoot app: null
    readonly property AppModel model: app ? app.model : null
    readonly property ToastCenter toasts: app ? app.toasts : null
    readonly property MemoryStore memory: app ? app.memory : null
    readonly property CloudStatus cloud: app ? app.cloud : null
    property string view: "prompt"
    color: Theme.bg

    Column {
        visible: scene.view === "prompt"
        x: 24
        y: 20
        spacing: 16
        CloudPrompt {
            width: scene.width - 48
            app: scene.app
        }
        ModeMenu {
            app: scene.app
            deviceLabel: "Brisel 1.2 4B"
        }
    }

    Item {
        visible: scene.view === "menu"
        anchors.fill: parent
        ModeMenu {
            id: menu
            x: 24
            y: scene.height - height - 24
            app: scene.app
            deviceLabel: "Brisel 1.2 4B \u00B7 42%"
        }
        Timer {
            running: scene.view === "menu" && scene.Window.window !== null
            interval: 1
            onTriggered: menu.popup.open()
        }
    }

    CloudSettings {
        visible: scene.view === "settings"
        x: 32
        y: 28
        width: Math.min(640, scene.width - 64)
        app: scene.app
    }
}
