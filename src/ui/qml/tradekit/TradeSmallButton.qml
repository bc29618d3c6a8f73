import QtQuick
import QtQuick.Templates as T
import Brisel

// The compact button of the market screens, in four kinds: "plain" and "tint" (outlined on the page
// background, the label in `tint` for the latter), "primary" (dark fill) and "brand" (accent fill).
// Under the pointer an outlined one takes the hover fill; pressed, it shrinks to 97 %; disabled, it
// shows the disabled fill and label and no outline. `hovering` follows the pointer.
T.Button {
    id: control
    property string kind: "plain"
    property color tint: Theme.text
    property real buttonHeight: 28
    property bool hovering: pointer.hovering

    readonly property bool outlined: kind === "plain" || kind === "tint"
    readonly property color solid: kind === "brand" ? Theme.accent : Theme.text
    readonly property color baseFill: outlined ? (down ? Theme.hover : Theme.bg) : Qt.rgba(solid.r, solid.g, solid.b, down ? (kind === "brand" ? 0.85 : 0.82) : 1)
    readonly property color fill: !enabled ? Theme.disabledFill : (outlined && hovering && !down ? Theme.hover : baseFill)
    readonly property color labelColor: !enabled ? Theme.disabledText : (kind === "tint" ? tint : (outlined ? Theme.text : "white"))
    readonly property color borderColor: enabled && outlined ? Theme.border : "transparent"

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 11
    rightPadding: 11
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: buttonHeight
    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        font.weight: Font.Medium
        color: control.labelColor
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        TradeHover { id: pointer; anchors.fill: parent }
        radius: 8
        color: control.fill
        border.width: 1
        border.color: control.borderColor
        Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
    }
    FocusRing {}
}
