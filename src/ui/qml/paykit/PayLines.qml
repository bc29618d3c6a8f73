import QtQuick
import QtQuick.Layouts
import Brisel

// A boxed list of label and value lines: `lines` is a list of [label, value] pairs; each label muted
// at the leading edge, its value at the trailing edge (wrapped lines right-aligned), both 13.5, on the
// quiet fill in a rounded box of radius 12.
Rectangle {
    id: box
    property var lines: []
    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: Theme.subtle
    border.width: 1
    border.color: Theme.border
    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 9
        Repeater {
            model: box.lines
            delegate: RowLayout {
                required property var modelData
                width: column.width
                spacing: 12
                Text {
                    Layout.alignment: Qt.AlignTop
                    text: modelData[0]
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13.5)
                    color: Theme.muted
                }
                Text {
                    objectName: "linesValue"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: modelData[1]
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    font.pointSize: Theme.pt(13.5)
                    color: Theme.text
                }
            }
        }
    }
}
