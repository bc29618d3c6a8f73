import QtQuick
import Brisel

// The calendar's views on the scene root's calendar store: the week of `selectedMs` (its one day
// when compact), the month holding it, or the board, over every item the store holds.
Rectangle {
    id: scene
    property AppRoot app: null
    property string view: "week"
    property bool compact: false
    property real selectedMs: 0
    readonly property var selected: new Date(selectedMs)
    color: Theme.bg

    CalWeekState { id: weekDays; store: scene.app ? scene.app.calendar : null; selected: scene.selected }

    Item {
        x: scene.compact ? 16 : 32
        y: 24
        width: scene.width - 2 * x
        CalWeekView {
            visible: scene.view === "week"
            width: parent.width
            app: scene.app
            items: scene.app ? scene.app.calendar.itemList : null
            compact: scene.compact
            selected: scene.selected
            days: scene.compact ? [scene.selected] : weekDays.strip().map((d) => d.date)
        }
        CalMonthView {
            visible: scene.view === "month"
            width: parent.width
            app: scene.app
            items: scene.app ? scene.app.calendar.itemList : null
            compact: scene.compact
            cursor: scene.selected
        }
        CalBoard {
            visible: scene.view === "board"
            width: parent.width
            app: scene.app
            items: scene.app ? scene.app.calendar.itemList : null
            compact: scene.compact
        }
    }
}
