import QtQuick
import Brisel

// Networks' logos in a row, each overlapping its neighbour by a third of a logo on a white ring.
// `logos` lists the networks' logo names in order.
Row {
    id: stack
    property var logos: []
    property real size: 20
    spacing: -size * 0.32
    Repeater {
        model: stack.logos
        delegate: Rectangle {
            required property string modelData
            width: stack.size + 2
            height: width
            radius: width / 2
            color: Theme.bg
            LogoMark { anchors.centerIn: parent; name: parent.modelData; size: stack.size }
        }
    }
}
