import QtQuick
import Brisel

// The week's all-day row: "All day" in the gutter, then per day a column of chips for its items
// without a time, in the page's order; the row grows to the fullest day and is at least 34 high.
// `days` holds, per day, CalWeekState.allDay() of it.
Item {
    id: row
    property AppRoot app: null
    property var days: []
    property bool topLine: true
    signal open(var item)

    readonly property real cell: days.length > 0 ? (width - 48) / days.length : 0
    implicitHeight: cells.implicitHeight
    height: implicitHeight

    Rectangle { visible: row.topLine; width: row.width; height: 1; color: Theme.border; z: 1 }
    // Each day's leading line runs the row's full height, whichever day is the fullest.
    Repeater {
        model: row.days.length
        delegate: Rectangle {
            required property int index
            x: 48 + index * row.cell
            width: 1
            height: row.height
            color: Theme.border
        }
    }
    Row {
        id: cells
        Text {
            width: 42
            topPadding: 9
            rightPadding: 0
            horizontalAlignment: Text.AlignRight
            text: "All day"
            font.pointSize: Theme.pt(10.5)
            color: Theme.hint
        }
        Item { width: 6; height: 1 }
        Repeater {
            model: row.days
            delegate: Item {
                id: day
                required property var modelData
                objectName: "allDayCell"
                width: row.cell
                height: Math.max(34, chips.implicitHeight + 8)
                Column {
                    id: chips
                    x: 4
                    y: 4
                    width: parent.width - 8
                    spacing: 3
                    Repeater {
                        model: day.modelData
                        delegate: CalChip {
                            required property var modelData
                            width: chips.width
                            app: row.app
                            item: modelData
                            onOpen: row.open(modelData)
                        }
                    }
                }
            }
        }
    }
}
