import QtQuick
import Brisel

// The memory editor as the settings page frames it; `draft` (when set) stands for the user's typing.
Rectangle {
    id: scene
    // The scene's state: the gallery's app root over fixtures.
    property AppRoot app: null
    readonly property AppModel model: app ? app.model : null
    readonly property ToastCenter toasts: app ? app.toasts : null
    readonly property MemoryStore memory: app ? app.memory : null
    property string draft: "-"
    color: Theme.bg
    MemoryEditor {
        id: editor
        x: 32
        y: 28
        width: Math.min(620, scene.width - 64)
        app: scene.app
        Component.onCompleted: if (scene.draft !== "-") editor.draft = scene.draft
    }
}
