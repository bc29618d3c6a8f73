import QtQuick
import Brisel

// One day of the month grid: its number (on the accent circle when it is today, faint outside the
// month), then its first two items as chips and "+N" for the rest, or three bars when compact. A
// click anywhere but on a chip hands the day to the page. `values` holds one of CalMonthState.cells();
// the cell's fill and hit area reach the week row's full height (`rowHeight`).
Item {
    id: cell
    property AppRoot app: null
    property var values: ({})
    property bool compact: false
    property real rowHeight: implicitHeight
    signal day()
    signal open(var item)

    objectName: "monthCell"
    readonly property bool hover: hoverHandler.hovered
    implicitHeight: Math.max(compact ? 60 : 92, content.implicitHeight + 2 * content.y)
    height: implicitHeight
    Accessible.name: values.accessible || ""

    Rectangle {
        objectName: "cellFill"
        width: cell.width
        height: cell.rowHeight
        color: cell.values.out ? Theme.subtle : Theme.bg
        // The hover's fill fades in over the day's; a day that changes (the cell stays while the
        // month moves) takes its own fill at once.
        Rectangle {
            anchors.fill: parent
            color: Qt.tint(Theme.bg, Qt.rgba(Theme.hover.r, Theme.hover.g, Theme.hover.b, 0.7))
            opacity: cell.hover ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.15) } }
        }
        HoverHandler { id: hoverHandler }
        TapHandler { onTapped: cell.day() }
        Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.border }
        PayLine {}
    }
    Column {
        id: content
        x: cell.compact ? 4 : 6
        y: x
        width: cell.width - 2 * x
        spacing: 3
        PressStyle {
            objectName: "dayNumber"
            pressedScale: 1
            width: Math.max(22, number.implicitWidth + 8)
            height: 22
            Accessible.name: cell.values.accessible || ""
            onClicked: cell.day()
            contentItem: Text {
                id: number
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: cell.values.number || ""
                font.pointSize: Theme.pt(12.5)
                font.weight: cell.values.today ? Font.DemiBold : Font.Normal
                color: cell.values.today ? "white" : cell.values.out ? Theme.faint : Theme.text
            }
            background: Rectangle { radius: height / 2; color: cell.values.today ? Theme.accent : "transparent" }
        }
        // Chips that stay while the day's count of them does, taking each change's items.
        Repeater {
            model: cell.compact ? 0 : (cell.values.shown || []).length
            delegate: CalChip {
                required property int index
                width: content.width
                app: cell.app
                item: (cell.values.shown || [])[index] || ({})
                onOpen: cell.open(item)
            }
        }
        Text {
            objectName: "moreCount"
            visible: !cell.compact && cell.values.more > 0
            leftPadding: 2
            text: "+" + cell.values.more
            font.pointSize: Theme.pt(11)
            color: Theme.hint
        }
        Row {
            objectName: "dayBars"
            visible: cell.compact && (cell.values.shown || []).length > 0
            width: content.width
            spacing: 2
            Repeater {
                model: cell.compact ? (cell.values.shown || []) : []
                delegate: Rectangle {
                    required property var modelData
                    objectName: "dayBar"
                    readonly property int shown: (cell.values.shown || []).length
                    width: (content.width - 2 * (shown - 1)) / shown
                    height: 4
                    radius: 2
                    color: modelData.color ? modelData.color : Theme.text
                }
            }
        }
    }
}
