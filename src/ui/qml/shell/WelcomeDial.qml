import QtQuick
import QtQuick.Shapes
import Brisel

// The tick dial in the welcome's corner: 40 ticks, every fifth one longer and darker. Hidden and
// turned 24 degrees back until `shown`, then it fades in while turning into place.
Item {
    id: dial
    property bool shown: false

    opacity: shown ? 1 : 0
    rotation: shown ? 0 : -24
    Behavior on opacity { NumberAnimation { duration: Motion.duration(1.6); easing.type: Easing.OutCubic } }
    Behavior on rotation { NumberAnimation { duration: Motion.duration(1.6); easing.type: Easing.OutCubic } }

    Repeater {
        model: Welcome.dialTicks(dial.width, dial.height)
        delegate: Shape {
            required property var modelData
            anchors.fill: parent
            ShapePath {
                strokeColor: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, modelData.major ? 0.85 : 0.45)
                strokeWidth: 1.2
                fillColor: "transparent"
                startX: modelData.x1
                startY: modelData.y1
                PathLine { x: modelData.x2; y: modelData.y2 }
            }
        }
    }
}
