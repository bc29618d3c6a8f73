import QtQuick
import Brisel

// The full-width main button of a sheet or tab, 42 high, in four kinds: "black", "accent" (white on
// the text colour or the accent), "plain" (text on the hover fill) and "danger" (red on a faint red).
// Pressed: the fill at 85 % and the button at 98 %. Disabled, every kind looks the same.
PressStyle {
    id: button
    property string kind: "black"
    pressedScale: 0.98
    width: parent ? parent.width : implicitWidth
    implicitWidth: 200
    implicitHeight: 42
    contentItem: Text {
        objectName: "wideText"
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pointSize: Theme.pt(14)
        font.weight: Font.Medium
        elide: Text.ElideRight
        color: !button.enabled ? Theme.disabledText
             : button.kind === "plain" ? Theme.text : button.kind === "danger" ? Theme.red : "white"
    }
    background: Rectangle {
        objectName: "wideFill"
        radius: 11
        color: !button.enabled ? Qt.rgba(0, 0, 0, 0.06)
             : button.kind === "accent" ? Theme.accent
             : button.kind === "plain" ? Theme.hover
             : button.kind === "danger" ? Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.08) : Theme.text
        opacity: button.enabled && button.down ? 0.85 : 1
        border.width: 1
        border.color: button.enabled ? "transparent" : Qt.rgba(0, 0, 0, 0.05)
    }
}
