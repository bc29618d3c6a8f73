import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The quiet button of secondary actions: a light surface with a hairline inside its edge.
Button {
    id: control
    font.pixelSize: 13
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 9
        color: control.down ? Theme.hover : Theme.bg
        border.width: 1
        border.color: Theme.border
    }
}
