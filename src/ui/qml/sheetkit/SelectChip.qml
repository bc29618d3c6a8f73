import QtQuick
import Brisel

// A pill-shaped choice: an optional logo and the title, 30 high. The chosen one (`on`) is drawn
// inverted. The chip keeps no selection: a tap raises `clicked`, and the caller passes `on` back.
PressStyle {
    id: chip
    property string logo
    property bool on: false
    leftPadding: 11
    rightPadding: 11
    implicitHeight: 30
    contentItem: Row {
        spacing: 6
        LogoMark { visible: chip.logo.length > 0; name: chip.logo; size: 15; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            font.weight: chip.on ? Font.Medium : Font.Normal
            color: chip.on ? Theme.bg : Theme.text
            maximumLineCount: 1
            Behavior on color { ColorAnimation { duration: Motion.duration(0.2) } }
        }
    }
    background: Rectangle {
        objectName: "chipFill"
        radius: height / 2
        color: chip.on ? Theme.text : Theme.bg
        border.width: 1
        border.color: chip.on ? Theme.text : Theme.border
        Behavior on color { ColorAnimation { duration: Motion.duration(0.2) } }
        Behavior on border.color { ColorAnimation { duration: Motion.duration(0.2) } }
    }
}
