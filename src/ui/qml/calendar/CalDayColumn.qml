import QtQuick
import Brisel

// One day's column of the hour grid, 576 points high: twelve hour rows that open a new item at
// their hour, the day's timed items as blocks in their lanes, and the now line when the day is
// today. The blocks of `day` come from the week's `state`, laid out for this column's width.
Item {
    id: column
    property AppRoot app: null
    property CalWeekState state: null
    property var day
    property bool today: false
    property real nowTop: 0
    property bool nowShown: false
    signal openItem(var item)
    signal openHour(int hour)

    implicitHeight: 576
    height: 576

    Column {
        Repeater {
            model: 12
            delegate: CalSlot {
                required property int index
                width: column.width
                hour: 8 + index
                onClicked: column.openHour(8 + index)
            }
        }
    }
    // The blocks stay as the column's items change: a block only takes the values that changed.
    CalDayBlocks {
        id: shown
        state: column.state
        day: column.day
        width: column.width
    }
    Repeater {
        model: shown
        delegate: CalEventBlock {
            id: block
            required property int index
            required x
            required y
            required width
            required height
            app: column.app
            itemValues: () => shown.item(block.index)
            onOpen: column.openItem(block.itemValues())
        }
    }
    Item {
        objectName: "nowLine"
        visible: column.today && column.nowShown
        y: column.nowTop
        width: column.width
        height: 8
        Rectangle { y: 3; width: parent.width; height: 2; color: Theme.accent }
        Rectangle { x: -4; width: 8; height: 8; radius: 4; color: Theme.accent }
    }
}
