import QtQuick
import QtQuick.Shapes
import Brisel

// A rounded rectangle's outline drawn inside its edge as a 2-point dash of 8 on, 6 off.
Shape {
    id: frame
    property real radius: 18
    property color color: Theme.accent
    readonly property real inset: 1

    ShapePath {
        strokeColor: frame.color
        strokeWidth: 2
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        dashPattern: [4, 3]
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        startX: frame.radius; startY: frame.inset
        PathLine { x: frame.width - frame.radius; y: frame.inset }
        PathArc { x: frame.width - frame.inset; y: frame.radius; radiusX: frame.radius - frame.inset; radiusY: frame.radius - frame.inset }
        PathLine { x: frame.width - frame.inset; y: frame.height - frame.radius }
        PathArc { x: frame.width - frame.radius; y: frame.height - frame.inset; radiusX: frame.radius - frame.inset; radiusY: frame.radius - frame.inset }
        PathLine { x: frame.radius; y: frame.height - frame.inset }
        PathArc { x: frame.inset; y: frame.height - frame.radius; radiusX: frame.radius - frame.inset; radiusY: frame.radius - frame.inset }
        PathLine { x: frame.inset; y: frame.radius }
        PathArc { x: frame.radius; y: frame.inset; radiusX: frame.radius - frame.inset; radiusY: frame.radius - frame.inset }
    }
}
