import QtQuick
import QtQuick.Templates as T
import Brisel

// A pill toggle. Its caller says whether it is `on` and what a tap does; the chip keeps no
// selection. On: white on the text colour, whatever the pointer does; off: muted on the page
// background, the text colour and the hover fill under the pointer or while pressed.
T.Button {
    id: control
    property bool on: false
    property bool hovering: pointer.hovering

    readonly property color fill: on ? Theme.text : (down || hovering ? Theme.hover : Theme.bg)
    readonly property color labelColor: on ? "white" : (hovering ? Theme.text : Theme.muted)
    readonly property color borderColor: on ? Theme.text : Theme.border

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 11
    rightPadding: 11
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 28
    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: control.labelColor
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Behavior on color { ColorAnimation { duration: Motion.duration(0.2) } }
    }
    background: Rectangle {
        TradeHover { id: pointer; anchors.fill: parent }
        radius: height / 2
        color: control.fill
        border.width: 1
        border.color: control.borderColor
        Behavior on color { ColorAnimation { duration: Motion.duration(0.2) } }
        Behavior on border.color { ColorAnimation { duration: Motion.duration(0.2) } }
    }
    FocusRing {}
}
