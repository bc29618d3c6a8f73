import QtQuick
import Brisel

// One side button of the ticket: its title on its colour while selected, muted on the page
// background otherwise.
PressStyle {
    id: side
    property string title
    property color tone: Theme.green
    property bool selected: false

    implicitHeight: 36
    contentItem: Text {
        text: side.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pointSize: Theme.pt(14)
        font.weight: Font.Medium
        color: side.selected ? "white" : Theme.muted
    }
    background: Rectangle {
        radius: 9
        color: side.selected ? side.tone : Theme.bg
        border.width: 1
        border.color: side.selected ? side.tone : Theme.border
    }
}
