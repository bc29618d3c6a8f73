import QtQuick
import QtQuick.Layouts
import Brisel

// What the dollar payments cost on each of the next seven days: the week's total over seven bars,
// today first, each day's help text on hover. The bars rise one after another when the card first
// shows; `bars` holds each day's total, fill, height, weekday letter and help text.
CardSurface {
    id: card
    property var bars: []
    property string weekTotal
    property bool leavesOut: false
    property bool shown: false

    implicitHeight: column.implicitHeight + 36
    Component.onCompleted: shown = true

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        RowLayout {
            width: parent.width
            Text {
                text: "Next 7 days"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "weekTotal"
                text: card.weekTotal
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.DemiBold
                color: Theme.text
            }
        }
        Item { width: 1; height: 14 }
        Row {
            id: barRow
            objectName: "barRow"
            width: parent.width
            height: 70
            spacing: 6
            Repeater {
                model: card.bars
                delegate: Item {
                    required property var modelData
                    required property int index
                    id: dayColumn
                    objectName: "dayColumn"
                    readonly property string help: modelData.help
                    // Each day's bar rises 0.04 s after the one before it.
                    property bool risen: false
                    width: (barRow.width - 6 * 6) / 7
                    height: barRow.height
                    Timer { interval: 40 * index; running: card.shown && !dayColumn.risen; onTriggered: dayColumn.risen = true }
                    HoverHandler { id: hover }
                    Tip { visible: hover.hovered; text: modelData.help }
                    Column {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        spacing: 5
                        Rectangle {
                            objectName: "bar"
                            width: parent.width
                            height: dayColumn.risen ? modelData.height : 3
                            radius: 3
                            color: modelData.filled ? Theme.text : Theme.hover
                            Behavior on height { NumberAnimation { duration: Motion.duration(0.55); easing.type: Motion.easing(0.8) } }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.letter
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(10.5)
                            color: modelData.today ? Theme.text : Theme.faint
                        }
                    }
                }
            }
        }
        Text {
            objectName: "dollarsOnly"
            visible: card.leavesOut
            topPadding: 8
            text: "USDC and USDT only"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(11.5)
            color: Theme.hint
        }
    }
}
