import QtQuick
import Brisel

// A tappable list row: the label (contentItem) keeps the row's width while its highlight reaches 10
// points past both edges: the hover fill while pressed, the quiet fill under the pointer, clear at
// rest. Taps anywhere in the rectangle count.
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
            Behavior on color { ColorAnimation { duration: Motion.duration(0.12) } }
        }
    }
}
