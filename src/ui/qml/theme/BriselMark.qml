import QtQuick
import QtQuick.Shapes
import Brisel

// The app's mark: the golden-rectangle frame with its subdivisions and spiral, stroked in one colour
// with round caps and joins, in the canvas's 1150 : 735 proportion.
Item {
    id: mark
    property color color: Theme.accent
    property real markHeight: 15

    implicitWidth: Logos.markWidth(markHeight)
    implicitHeight: markHeight
    Accessible.role: Accessible.Graphic
    Accessible.name: "Brisel"

    Shape {
        anchors.centerIn: parent
        width: Logos.markWidth(mark.markHeight)
        height: mark.markHeight
        antialiasing: true
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: mark.color
            strokeWidth: Logos.markLineWidth(mark.markHeight)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            miterLimit: 10
            PathSvg { path: Logos.markPath(Logos.markWidth(mark.markHeight), mark.markHeight) }
        }
    }
}
