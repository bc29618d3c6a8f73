import QtQuick
import Brisel

// The week in lanes: the days handed in side by side (the cursor's week, or in the compact layout
// its one day under a strip of that day's week), an all-day row of chips, and the hours 8:00 to
// 20:00 with each timed item as a block in its lane. It writes nothing; picking a day and opening an
// item (a new one from an hour row) go to the page.
Column {
    id: week
    property AppRoot app: null
    property var items: null  // a CalItemListModel, filtered by the page
    property var days: []
    property bool compact: false
    property var selected
    // `animated`: the strip's pick, which the page moves its cursor under a spring for.
    signal pick(var date, bool animated)
    signal open(var item)

    spacing: 12

    CalWeekState {
        id: weekState
        store: week.app ? week.app.calendar : null
        items: week.items
        days: week.days
        selected: week.selected
    }
    CalNowLine {
        id: now
        store: week.app ? week.app.calendar : null
        active: week.visible
    }
    readonly property real cellWidth: days.length > 0 ? (width - 48) / days.length : 0

    CalDayStrip {
        objectName: "dayStrip"
        visible: week.compact
        width: week.width
        days: weekState.revision, weekState.strip()
        onPick: (date) => week.pick(date, true)
    }
    Rectangle {
        objectName: "timelineBox"
        width: week.width
        height: box.implicitHeight
        radius: 14
        clip: true
        color: Theme.bg
        Column {
            id: box
            width: parent.width
            CalWeekHeader {
                visible: !week.compact
                width: parent.width
                cells: weekState.revision, weekState.header()
                onPick: (date) => week.pick(date, false)
            }
            CalAllDayRow {
                width: parent.width
                app: week.app
                topLine: !week.compact
                days: weekState.revision, week.days.map((d) => weekState.allDay(d))
                onOpen: (item) => week.open(item)
            }
            Rectangle { width: parent.width; height: 1; color: Theme.border }
            Row {
                objectName: "hourGrid"
                width: parent.width
                Column {
                    width: 48
                    Repeater {
                        model: 12
                        delegate: Item {
                            required property int index
                            width: 48
                            height: 48
                            Text {
                                objectName: "hourLabel"
                                x: 42 - width
                                y: 2
                                text: CalTexts.hourLabel(8 + parent.index)
                                font.pointSize: Theme.pt(10.5)
                                color: Theme.hint
                            }
                        }
                    }
                }
                Repeater {
                    id: grid
                    model: week.days
                    delegate: CalDayColumn {
                        required property var modelData
                        objectName: "dayColumn"
                        width: week.cellWidth
                        app: week.app
                        state: weekState
                        day: modelData
                        today: weekState.revision, weekState.isToday(modelData)
                        nowShown: now.shown
                        nowTop: now.top
                        onOpenItem: (item) => week.open(item)
                        onOpenHour: (hour) => week.open(weekState.slotItem(modelData, hour))
                        Rectangle { width: 1; height: parent.height; color: Theme.border }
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
}
