import QtQuick
import QtQuick.Templates as T
import Brisel

// The tall main action of a trading panel: a white label on `color` across the width it is given,
// 42 points high; the fill at 85 % while pressed and the button shrunk to 98 %; disabled, the
// disabled fill and label. No hover look and no outline.
T.Button {
    id: control
    property color color: Theme.text

    readonly property color fill: enabled ? Qt.rgba(color.r, color.g, color.b, down ? 0.85 : 1) : Theme.disabledFill
    readonly property color labelColor: enabled ? "white" : Theme.disabledText

    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: implicitContentWidth + 28
    implicitHeight: 42
    scale: down ? 0.98 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(14)
        font.weight: Font.Medium
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 10
        color: control.fill
        Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
    }
    FocusRing {}
}
