import QtQuick
import Brisel

// A small pill button, 30 high and 12 in from each end: "black" or "accent" (white text, no border,
// the whole button at 85 % while pressed) or "outline" (a bordered white pill that fills with the
// hover colour while pressed and stays opaque). Pressed, it shrinks to 97 %. No disabled look.
PressStyle {
    id: button
    property string kind: "black"
    pressedScale: 0.97
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 30
    opacity: button.down && button.kind !== "outline" ? 0.85 : 1
    contentItem: Text {
        objectName: "pillText"
        text: button.text
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        font.pointSize: Theme.pt(12.5)
        font.weight: Font.Medium
        color: button.kind === "outline" ? Theme.text : "white"
    }
    background: Rectangle {
        objectName: "pillFill"
        radius: 8
        color: button.kind === "accent" ? Theme.accent
             : button.kind === "outline" ? (button.down ? Theme.hover : Theme.bg) : Theme.text
        border.width: 1
        border.color: button.kind === "outline" ? Theme.border : "transparent"
    }
}
