import QtQuick
import Brisel

// A summary box of an order or a transaction: one line per entry, the muted label on the left, at
// least 8 apart from the value on the right, on the subtle fill with a hairline inside its rounded
// edge. An entry is [label, value text] or [label, value text, value colour]; a value of several
// colours is a list of runs instead of the text, each [text, colour] or [text, colour, object name].
Rectangle {
    id: tx
    property var lines: []

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 12
    radius: 12
    color: Theme.subtle
    border.width: 1
    border.color: Theme.border

    Column {
        id: column
        x: 14
        y: 6
        width: tx.width - 28
        Repeater {
            model: tx.lines
            delegate: Item {
                id: line
                required property var modelData
                required property int index
                readonly property var runs: Array.isArray(modelData[1]) ? modelData[1]
                                                                        : [[modelData[1], modelData[2] ?? Theme.text, ""]]
                objectName: "txLine"
                width: column.width
                implicitHeight: Math.max(label.implicitHeight, value.implicitHeight) + 12
                Text {
                    id: label
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.modelData[0]
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13)
                    color: Theme.muted
                }
                Row {
                    id: value
                    objectName: "txValue"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    // What the row's texts read, for tests and assistive technologies.
                    readonly property string text: line.runs.map(run => run[0]).join("")
                    Repeater {
                        model: line.runs
                        delegate: Text {
                            required property var modelData
                            objectName: modelData[2] || "txRun"
                            width: Math.min(implicitWidth, column.width - label.implicitWidth - 8)
                            text: modelData[0]
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(13)
                            color: modelData[1] ?? Theme.text
                            elide: Text.ElideLeft
                        }
                    }
                }
            }
        }
    }
}
