import QtQuick
import QtQuick.Shapes
import Brisel

// Rounds the corners of what lies under it by painting the page's background over the four corner
// pieces outside an arc of `radius`.
Shape {
    id: corners
    property real radius: 10
    property color color: Theme.bg
    readonly property real r: Math.min(radius, width / 2, height / 2)

    ShapePath {
        fillColor: corners.color
        strokeWidth: -1
        startX: 0; startY: 0
        PathLine { x: corners.r; y: 0 }
        PathArc { x: 0; y: corners.r; radiusX: corners.r; radiusY: corners.r; direction: PathArc.Counterclockwise }
        PathLine { x: 0; y: 0 }
    }
    ShapePath {
        fillColor: corners.color
        strokeWidth: -1
        startX: corners.width; startY: 0
        PathLine { x: corners.width; y: corners.r }
        PathArc { x: corners.width - corners.r; y: 0; radiusX: corners.r; radiusY: corners.r; direction: PathArc.Counterclockwise }
        PathLine { x: corners.width; y: 0 }
    }
    ShapePath {
        fillColor: corners.color
        strokeWidth: -1
        startX: corners.width; startY: corners.height
        PathLine { x: corners.width - corners.r; y: corners.height }
        PathArc { x: corners.width; y: corners.height - corners.r; radiusX: corners.r; radiusY: corners.r; direction: PathArc.Counterclockwise }
        PathLine { x: corners.width; y: corners.height }
    }
    ShapePath {
        fillColor: corners.color
        strokeWidth: -1
        startX: 0; startY: corners.height
        PathLine { x: 0; y: corners.height - corners.r }
        PathArc { x: corners.r; y: corners.height; radiusX: corners.r; radiusY: corners.r; direction: PathArc.Counterclockwise }
        PathLine { x: 0; y: corners.height }
    }
}
