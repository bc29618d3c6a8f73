import QtQuick
import Brisel

// The memory editor as the settings page frames it; `draft` (when set) stands for the user's typing.
Rectangle {
    id: scene
    property AppModel model
    property ToastCenter toasts
    property MemoryStore memory
    property string draft: "-"
    color: Theme.bg
    MemoryEditor {
        id: editor
        x: 32
        y: 28
        width: Math.min(620, scene.width - 64)
        model: scene.model
        store: scene.memory
        Component.onCompleted: if (scene.draft !== "-") editor.draft = scene.draft
    }
}
