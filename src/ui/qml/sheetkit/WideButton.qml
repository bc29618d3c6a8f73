import QtQuick
import Brisel

// The full-width button of the sheets' feet and forms, 42 high, in three kinds: "black" (white on
// the text colour), "accent" (white on the accent) and "plain" (text on white with a border). A
// disabled one looks the same in every kind. Pressed, the fill drops to 85 % and it shrinks to 98 %.
PressStyle {
    id: button
    property string kind: "black"
    pressedScale: 0.98
    implicitWidth: 200
    implicitHeight: 42
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pointSize: Theme.pt(14)
        font.weight: Font.Medium
        color: !button.enabled ? Theme.disabledText : button.kind === "plain" ? Theme.text : "white"
        elide: Text.ElideRight
    }
    background: Rectangle {
        objectName: "wideButtonFill"
        radius: 11
        color: !button.enabled ? Qt.rgba(0, 0, 0, 0.06)
                               : button.kind === "accent" ? Theme.accent : button.kind === "plain" ? Theme.bg : Theme.text
        opacity: button.enabled && button.down ? 0.85 : 1
        border.width: !button.enabled || button.kind === "plain" ? 1 : 0
        border.color: !button.enabled ? Qt.rgba(0, 0, 0, 0.05) : Theme.border
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.15) } }
    }
}
