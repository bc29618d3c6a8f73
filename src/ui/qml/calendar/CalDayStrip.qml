import QtQuick
import Brisel

// The compact week's strip: the seven days of the selected day's week, Monday first, each with its
// weekday letter, its number and a dot when it has items. The selected day stands on a dark pill
// that slides to the day picked. `days` holds CalWeekState.strip().
Item {
    id: strip
    property var days: []
    signal pick(var date)

    readonly property real cell: (width - 6 * 4) / 7
    readonly property int selectedIndex: {
        for (let i = 0; i < days.length; ++i) if (days[i].selected) return i
        return -1
    }
    implicitHeight: cells.implicitHeight

    Rectangle {
        objectName: "stripPill"
        visible: strip.selectedIndex >= 0
        x: Math.max(0, strip.selectedIndex) * (strip.cell + 4)
        width: strip.cell
        height: strip.height
        radius: 11
        color: Theme.text
        Behavior on x { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
    }
    Row {
        id: cells
        spacing: 4
        Repeater {
            model: strip.days
            delegate: PressStyle {
                id: day
                required property var modelData
                objectName: "stripDay"
                width: strip.cell
                topPadding: 7
                bottomPadding: 7
                onClicked: strip.pick(modelData.date)
                contentItem: Column {
                    spacing: 3
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: day.modelData.letter
                        font.pointSize: Theme.pt(11)
                        color: day.modelData.selected ? Qt.rgba(1, 1, 1, 0.8) : Theme.muted
                    }
                    Text {
                        objectName: "stripNumber"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: day.modelData.number
                        font.pointSize: Theme.pt(16)
                        font.weight: Font.Medium
                        color: day.modelData.selected ? "white" : day.modelData.today ? Theme.accent : Theme.text
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 4
                        height: 4
                        radius: 2
                        color: !day.modelData.dot ? "transparent" : day.modelData.selected ? "white" : Theme.faint
                    }
                }
            }
        }
    }
}
