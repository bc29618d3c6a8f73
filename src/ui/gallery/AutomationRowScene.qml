import QtQuick
import Brisel

// The Automations page's rows: a schedule, a manual one, a paused one and one the scheduler runs
// now; `compact` shows them in the narrow layout.
Rectangle {
    id: scene
    property AppRoot app: null
    property bool compact: false
    color: Theme.bg
    Column {
        x: 32
        y: 24
        width: scene.width - 64
        Repeater {
            model: [
                { name: "Morning brief", symbol: "clock", scheduled: true, subtitle: "Every day 08:00", on: true,
                  toggleTip: "Pause", nextLine: "Next run Mon 08:00", lastLine: "Last run Dec 21, 8:00\u202FAM", running: false },
                { name: "Tell me a joke", symbol: "bolt", scheduled: false, subtitle: "Runs when you press Run now",
                  on: false, toggleTip: "Switch on", nextLine: "No schedule", lastLine: "Not run yet", running: false },
                { name: "Weekly review", symbol: "clock", scheduled: true, subtitle: "Every Friday 17:00", on: false,
                  toggleTip: "Switch on", nextLine: "Paused", lastLine: "Last run Dec 19, 5:00\u202FPM", running: false },
                { name: "BTC price", symbol: "clock", scheduled: true, subtitle: "Every minute", on: true,
                  toggleTip: "Pause", nextLine: "Running now\u2026", lastLine: "Last run Dec 21, 8:52\u202FAM", running: true },
            ]
            delegate: Column {
                required property var modelData
                width: parent.width
                AutomationRow { width: parent.width; values: modelData; compact: scene.compact }
                Hairline {}
            }
        }
    }
}
