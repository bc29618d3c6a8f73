import QtQuick
import Brisel

// The facts of a review or a receipt: label and value lines in a quiet rounded box, hairlines
// between them. Values are drawn by AddressText (an address short until tapped); plain values of
// the labels in `monoKeys` are monospaced at 12.5, others 13.5. `lines` is a list of [label, value].
Rectangle {
    id: box
    property var lines: []
    property var monoKeys: []
    width: parent ? parent.width : 320
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 6
    radius: 12
    color: Theme.subtle
    border.width: 1
    border.color: Theme.border
    Column {
        id: column
        x: 14
        y: 3
        width: box.width - 28
        Repeater {
            model: box.lines
            delegate: Column {
                id: entry
                required property var modelData
                required property int index
                width: column.width
                Item {
                    width: parent.width
                    height: Math.max(label.implicitHeight, value.implicitHeight) + 18
                    Text {
                        id: label
                        y: 9
                        width: Math.min(implicitWidth, parent.width - 8 - 12 - Math.min(value.implicitWidth, parent.width / 2))
                        text: entry.modelData[0]
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(13.5)
                        color: Theme.muted
                        wrapMode: Text.Wrap
                    }
                    AddressText {
                        id: value
                        y: 9
                        anchors.right: parent.right
                        width: Math.min(implicitWidth, parent.width - label.width - 8 - 12)
                        value: entry.modelData[1]
                        font.pointSize: Theme.pt(box.monoKeys.indexOf(entry.modelData[0]) >= 0 ? 12.5 : 13.5)
                        font.family: box.monoKeys.indexOf(entry.modelData[0]) >= 0 ? "monospace" : Qt.application.font.family
                    }
                }
                Rectangle {
                    visible: entry.index < box.lines.length - 1
                    width: parent.width
                    height: 1
                    color: Theme.border
                }
            }
        }
    }
}
