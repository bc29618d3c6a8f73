import QtQuick
import Brisel

// Opens once its window has drawn its first frame (with the gate in it), from the event loop rather
// than inside the swap's own signal: for what the window's first frame need not wait for, made
// after it and then without anything else that waits for the frame waiting for it too.
Item {
    id: gate
    property bool passed: false
    Connections {
        target: gate.Window.window
        enabled: !gate.passed
        function onFrameSwapped() { opening.start() }
    }
    Timer { id: opening; interval: 0; onTriggered: gate.passed = true }
}
