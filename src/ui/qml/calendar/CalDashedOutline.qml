import QtQuick
import QtQuick.Shapes
import Brisel

// A rounded rectangle's outline inside its edge: 1 point of the border colour, 4 drawn and 3 apart.
Shape {
    id: frame
    property real radius: 12
    readonly property real inset: 0.5

    ShapePath {
        strokeColor: Theme.border
        strokeWidth: 1
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        dashPattern: [4, 3]
        capStyle: ShapePath.FlatCap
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
