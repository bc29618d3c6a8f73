import QtQuick
import QtQuick.Shapes
import QtQuick.Controls.Basic
import Brisel

// A model's state as a small ring: an empty track with a down arrow before the download, a growing
// arc with a stop mark during it, a full faint ring with a spinner while the files are checked, a full
// green ring with a check mark when ready, and a red retry arrow after a failure. The arc starts at the
// top and grows clockwise; the view is exactly `size` square.
Item {
    id: ring
    property string modelState: "notDownloaded"
    property real fraction: 0
    property real size: 34

    readonly property var look: ModelLook.ring(modelState, fraction, size)
    property real arcEnd: look.arcEnd
    Behavior on arcEnd { NumberAnimation { duration: Motion.duration(0.4); easing.type: Motion.easing(1.0) } }

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    // The strokes lie across the circle's edge, half outside the frame, as they do on the platform the
    // design comes from; the shape gets room for that outer half.
    Shape {
        id: shape
        readonly property real room: ring.look.lineWidth
        x: -room
        y: -room
        width: ring.size + 2 * room
        height: ring.size + 2 * room
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Theme.border
            strokeWidth: ring.look.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.look.centre + shape.room
                centerY: ring.look.centre + shape.room
                radiusX: ring.look.radius
                radiusY: ring.look.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.arcEnd > 0.0005 ? Theme[ring.look.arcColor] : "transparent"
            strokeWidth: ring.look.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.look.centre + shape.room
                centerY: ring.look.centre + shape.room
                radiusX: ring.look.radius
                radiusY: ring.look.radius
                startAngle: ring.look.startDegrees
                sweepAngle: 360 * ring.arcEnd
            }
        }
    }
    Icon {
        anchors.centerIn: parent
        visible: !ring.look.spinner && ring.modelState !== "ready"
        name: visible ? ring.look.symbol : ""
        size: ring.look.symbolSize
        color: Theme[ring.look.symbolColor] ?? Theme.text
    }
    // The check mark grows from nothing while it fades in, and leaves the same way.
    Icon {
        readonly property bool shown: ring.modelState === "ready"
        anchors.centerIn: parent
        name: "checkmark"
        size: ring.size * 0.32
        color: Theme.green
        scale: shown ? 1 : 0.00001
        opacity: shown ? 1 : 0
        Behavior on scale { NumberAnimation { duration: Motion.duration(0.3); easing.type: Motion.easing(1.0) } }
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.3); easing.type: Motion.easing(1.0) } }
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: ring.look.spinner
        running: visible
        width: 16
        height: 16
        padding: 0
    }
}
