import QtQuick
import Brisel

// A tappable list row: its label (the contentItem) keeps the row's place while the highlight reaches
// 10 beyond it on both sides: the hover fill while pressed, the quiet fill under the pointer, clear
// otherwise. The whole rectangle takes the tap.
PressStyle {
    id: row
    property bool hover: hovered
    pressedScale: 1
    width: parent ? parent.width : implicitWidth
    background: Item {
        Rectangle {
            objectName: "rowHighlight"
            x: -10
            width: parent.width + 20
            height: parent.height
            radius: 10
            color: row.down ? Theme.hover : row.hover ? Theme.subtle : "transparent"
            Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
        }
    }
}
