import QtQuick
import Brisel

// The month at a glance: a weekday header over six weeks of seven days from the Monday on or before
// the first of the cursor's month. Each day shows its number (today's on an accent circle), its
// first two items as chips and a count of the rest, or in the compact layout up to three coloured
// bars. A click on a day hands the day to the page; a click on a chip opens its item.
Rectangle {
    id: month
    property AppRoot app: null
    property var items: null  // a CalItemListModel, filtered by the page
    property var cursor
    property bool compact: false
    signal day(var date)
    signal open(var item)

    CalMonthState {
        id: monthState
        store: month.app ? month.app.calendar : null
        items: month.items
        cursor: month.cursor
        compact: month.compact
    }
    readonly property var cells: monthState.revision, monthState.cells()
    readonly property real cell: width / 7

    implicitHeight: grid.implicitHeight
    height: implicitHeight
    radius: 14
    color: Theme.bg
    clip: true

    Column {
        id: grid
        width: parent.width
        Row {
            Repeater {
                model: monthState.revision, monthState.header()
                delegate: Text {
                    required property string modelData
                    objectName: "monthHeader"
                    width: month.cell
                    leftPadding: month.compact ? 4 : 8
                    rightPadding: leftPadding
                    topPadding: 6
                    bottomPadding: 6
                    text: modelData
                    font.pointSize: Theme.pt(12)
                    color: Theme.hint
                    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.border }
                }
            }
        }
        Repeater {
            model: 6
            delegate: Row {
                id: weekRow
                required property int index
                readonly property var days: month.cells.slice(index * 7, index * 7 + 7)
                // Seven cells that stay, taking each change's values, rather than made anew.
                Repeater {
                    model: 7
                    delegate: CalMonthCell {
                        required property int index
                        width: month.cell
                        rowHeight: weekRow.height
                        app: month.app
                        values: weekRow.days[index] || ({})
                        compact: month.compact
                        onDay: month.day(values.day)
                        onOpen: (item) => month.open(item)
                    }
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }
}
