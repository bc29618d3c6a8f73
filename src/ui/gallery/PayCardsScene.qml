import QtQuick
import Brisel

// The schedule's two cards from plain values: a week with payments and the dollars-only note, two
// payments due; an empty week, nothing due; compact, one due without the note.
Rectangle {
    id: scene
    color: Theme.bg
    readonly property var week: [
        { total: 25, filled: true, height: 52 * 25 / 1240, letter: "M", today: true, help: "$25 on today" },
        { total: 0, filled: false, height: 3, letter: "T", today: false, help: "Nothing on Tuesday" },
        { total: 1240, filled: true, height: 52, letter: "W", today: false, help: "$1,240 on Wednesday" },
        { total: 0, filled: false, height: 3, letter: "T", today: false, help: "Nothing on Thursday" },
        { total: 12.5, filled: true, height: 3, letter: "F", today: false, help: "$12.50 on Friday" },
        { total: 0, filled: false, height: 3, letter: "S", today: false, help: "Nothing on Saturday" },
        { total: 400, filled: true, height: 52 * 400 / 1240, letter: "S", today: false, help: "$400 on Sunday" }]
    readonly property var empty: ["M", "T", "W", "T", "F", "S", "S"].map((l, i) => (
        { total: 0, filled: false, height: 3, letter: l, today: i === 0, help: "Nothing on a day" }))

    Column {
        x: 28
        y: 24
        width: parent.width - 56
        spacing: 28
        PayCards {
            bars: scene.week
            weekTotal: "$1,677"
            leavesOut: true
            dueCount: 2
            dueText: "2 payments due"
        }
        PayCards {
            bars: scene.empty
            weekTotal: "$0"
            leavesOut: false
            dueCount: 0
            dueText: "Nothing due"
        }
        PayCards {
            width: 420
            compact: true
            bars: scene.week
            weekTotal: "$1,677"
            leavesOut: false
            dueCount: 1
            dueText: "1 payment due"
        }
    }
}
