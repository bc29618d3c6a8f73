import QtQuick
import Brisel

// A small selectable capsule, 28 high: the label's views (any children, then `text` when set), 6
// apart, 11 in from each end. On: white on the text colour; hovered: the hover fill; else muted on
// white. The chip keeps no selection: a click raises `clicked` and the caller passes `on` back.
PressStyle {
    id: chip
    property bool on: false
    default property alias label: views.data
    property bool hover: hovered

    leftPadding: 11
    rightPadding: 11
    implicitHeight: 28
    Accessible.name: text

    contentItem: Row {
        spacing: 6
        Row {
            id: views
            visible: children.length > 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
        }
        Text {
            objectName: "chipText"
            visible: chip.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            font.weight: chip.on ? Font.Medium : Font.Normal
            color: chip.on ? "white" : chip.hover ? Theme.text : Theme.muted
            maximumLineCount: 1
            Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
        }
    }
    background: Rectangle {
        objectName: "chipFill"
        radius: height / 2
        color: chip.on ? Theme.text : chip.hover ? Theme.hover : Theme.bg
        border.width: 1
        border.color: chip.on ? Theme.text : Theme.border
        Behavior on color { ColorAnimation { duration: Motion.duration(chip.on ? 0.2 : 0.15) } }
        Behavior on border.color { ColorAnimation { duration: Motion.duration(0.2) } }
    }
}
