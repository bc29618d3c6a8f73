import QtQuick
import Brisel

// A small suggestion chip: quiet one-line text on a white capsule with a hairline rim; pressed, the
// capsule takes the hover fill and the chip shrinks to 97 %.
PressStyle {
    id: chip
    pressedScale: 0.97
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    contentItem: Text {
        text: chip.text
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: height / 2
        color: chip.down ? Theme.hover : Theme.bg
        border.width: 1
        border.color: Theme.border
        Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
    }
}
