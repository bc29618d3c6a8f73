import QtQuick
import Brisel

// A summary box of an order or a transaction: one line per entry, [label, value text] or [label,
// value text, value colour], the muted label on the left and the value on the right, on the subtle
// fill with a hairline inside its rounded edge.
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
                required property var modelData
                width: column.width
                implicitHeight: Math.max(label.implicitHeight, value.implicitHeight) + 12
                Text {
                    id: label
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData[0]
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13)
                    color: Theme.muted
                }
                Text {
                    id: value
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - label.implicitWidth - 32)
                    horizontalAlignment: Text.AlignRight
                    text: modelData[1]
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13)
                    color: modelData[2] ?? Theme.text
                    elide: Text.ElideLeft
                }
            }
        }
    }
}
