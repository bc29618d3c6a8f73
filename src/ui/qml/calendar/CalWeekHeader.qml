import QtQuick
import Brisel

// The week's header row: the gutter, then per day its weekday and number (today's in the accent
// colour). A click picks the day; no day is marked as selected. `cells` holds CalWeekState.header().
Row {
    id: header
    property var cells: []
    signal pick(var date)

    readonly property real cell: cells.length > 0 ? (width - 48) / cells.length : 0

    Item { width: 48; height: 1 }
    Repeater {
        model: header.cells
        delegate: PressStyle {
            id: day
            required property var modelData
            objectName: "headerDay"
            pressedScale: 1
            width: header.cell
            padding: 8
            Accessible.name: modelData.accessible
            onClicked: header.pick(modelData.date)
            contentItem: Item {
                implicitHeight: label.implicitHeight
                Row {
                    id: label
                    spacing: 4
                    Text { text: day.modelData.weekday; font.pointSize: Theme.pt(12.5); color: Theme.muted }
                    Text {
                        objectName: "headerNumber"
                        text: day.modelData.number
                        font.pointSize: Theme.pt(12.5)
                        font.weight: Font.Medium
                        color: day.modelData.today ? Theme.accent : Theme.text
                    }
                }
            }
            background: Rectangle { width: 1; height: parent.height; color: Theme.border }
        }
    }
}
