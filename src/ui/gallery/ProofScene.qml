import QtQuick
import Brisel

// Proof chips as they sit under cloud replies; `openSheet` (when set) opens that chip's proof sheet,
// with the measurements table open when `measurementsOpen`.
Rectangle {
    id: scene
    // The scene's state: the gallery's app root over fixtures.
    property AppRoot app: null
    readonly property AppModel model: app ? app.model : null
    readonly property ToastCenter toasts: app ? app.toasts : null
    readonly property MemoryStore memory: app ? app.memory : null
    property var proofs: []
    property int openSheet: -1
    property bool measurementsOpen: false
    color: Theme.bg
    Column {
        x: 32
        y: 28
        spacing: 14
        Repeater {
            id: chips
            model: scene.proofs
            delegate: ProofChip {
                required property var modelData
                proof: modelData
            }
        }
    }
    // Once the scene is in its window, where the sheet can open.
    Timer {
        running: scene.openSheet >= 0 && scene.Window.window !== null
        interval: 1
        onTriggered: {
            const chip = chips.itemAt(scene.openSheet)
            chip.sheet.open()
            chip.sheet.showMeasurements = scene.measurementsOpen
            // With the table open, show the bottom of the sheet where it is.
            if (scene.measurementsOpen) bottom.start()
        }
    }
    Timer {
        id: bottom
        interval: 200
        onTriggered: {
            const flick = chips.itemAt(scene.openSheet).sheet.contentItem
            flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        }
    }
}
