import QtQuick
import Brisel

// One day's column of the hour grid, 576 points high: twelve hour rows that open a new item at
// their hour, the day's timed items as blocks in their lanes, and the now line when the day is
// today. `blocks` holds the blocks' values for this column's width (CalWeekState.blocks).
Item {
    id: column
    property AppRoot app: null
    property var blocks: []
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
    // The blocks stay as the column's items change: a block only takes its new values.
    KeyedListModel {
        id: shown
        key: "item.itemID"
        values: column.blocks
    }
    Repeater {
        model: shown
        delegate: CalEventBlock {
            id: block
            required values
            app: column.app
            x: values.x
            y: values.y
            width: values.width
            height: values.height
            onOpen: column.openItem(block.values.item)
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
