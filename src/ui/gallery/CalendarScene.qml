import QtQuick
import Brisel

// The calendar's views on the scene root's calendar store: the week of `selectedMs` (its one day
// when compact), the month holding it, or the board, over every item the store holds; the access
// banner in each state it shows; or the item sheet on `sheetItem`.
Rectangle {
    id: scene
    property AppRoot app: null
    property string view: "week"
    property bool compact: false
    property real selectedMs: 0
    property var sheetItem: ({})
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
            days: scene.compact ? [scene.selected] : (weekDays.revision, weekDays.strip().map((d) => d.date))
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
        Column {
            visible: scene.view === "banner"
            width: parent.width
            spacing: 16
            Repeater {
                // Unknown, write-only and denied; full access shows none.
                model: [0, 2, 3, 1]
                delegate: CalAccessBanner { required property int modelData; width: parent.width; access: modelData }
            }
            // Without the desktop's calendar service.
            CalAccessBanner { width: parent.width; serviceMissing: true }
        }
        Loader {
            active: scene.view === "sheet"
            x: (parent.width - 440) / 2
            sourceComponent: Component { CalItemSheet { app: scene.app; item: scene.sheetItem } }
        }
    }
}
