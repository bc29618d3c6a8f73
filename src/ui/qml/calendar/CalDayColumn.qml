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
    Repeater {
        model: column.blocks
        delegate: CalEventBlock {
            required property var modelData
            app: column.app
            values: modelData
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            onOpen: column.openItem(modelData.item)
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
