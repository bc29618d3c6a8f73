import QtQuick
import QtQuick.Templates as T
import Brisel

// A tappable list row: the row (the contentItem) keeps its own layout and its whole frame is the
// hit area. Behind it, reaching 8 points beyond it on both sides, a rounded highlight: the hover
// fill while pressed, the subtle fill under the pointer. The row does not shrink.
T.Button {
    id: control
    property bool hovering: pointer.hovering
    readonly property color highlight: down ? Theme.hover : (hovering ? Theme.subtle : "transparent")

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    background: Item {
        TradeHover { id: pointer; anchors.fill: parent }
        Rectangle {
            x: -8
            width: parent.width + 16
            height: parent.height
            radius: 10
            color: control.highlight
            Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
        }
    }
    FocusRing {}
}
