import QtQuick
import QtQuick.Shapes
import Brisel

// The allocation ring: one 14-point arc per part, from twelve o'clock clockwise, each given as
// {from, to, colour} in fractions of the circle (the blanks between parts are already cut).
Item {
    id: ring
    property var arcs: []
    implicitWidth: 96
    implicitHeight: 96

    Repeater {
        model: ring.arcs
        delegate: Shape {
            required property var modelData
            objectName: "ringArc"
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: modelData.colour
                strokeWidth: 14
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathAngleArc {
                    centerX: ring.width / 2
                    centerY: ring.height / 2
                    radiusX: ring.width / 2 - 7
                    radiusY: ring.height / 2 - 7
                    startAngle: -90 + modelData.from * 360
                    sweepAngle: (modelData.to - modelData.from) * 360
                }
            }
        }
    }
}
