import QtQuick
import QtQuick.Shapes
import Brisel

// The welcome's backdrop: a faint 22-point grid that shows only in the lower part and grows towards
// the bottom edge, under a warm glow rising from below the bottom edge.
Item {
    id: glow

    Shape {
        id: grid
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.045)
            strokeWidth: 0.5
            fillColor: "transparent"
            PathSvg { path: Welcome.gridPath(glow.width, glow.height) }
        }
    }
    Rectangle {
        // The grid's fade: on the page's own white, covering the grid fully down to 45 % of the height
        // and less and less towards the bottom reads the same as masking it.
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.45; color: Theme.bg }
            GradientStop { position: 1.0; color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0) }
        }
    }

    Rectangle {
        // The glow: a radial gradient centred below the bottom edge.
        anchors.fill: parent
        color: "transparent"
        RadialGradientLayer { anchors.fill: parent }
    }

    component RadialGradientLayer: Shape {
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: glow.width * 0.5
                centerY: glow.height * 1.08
                centerRadius: glow.height * 0.55
                focalX: centerX
                focalY: centerY
                focalRadius: 0
                GradientStop { position: 0; color: Qt.rgba(1, 228 / 255, 92 / 255, 0.55) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 243 / 255, 176 / 255, 0.25) }
                GradientStop { position: 1; color: Qt.rgba(1, 243 / 255, 176 / 255, 0) }
            }
            startX: 0; startY: 0
            PathLine { x: glow.width; y: 0 }
            PathLine { x: glow.width; y: glow.height }
            PathLine { x: 0; y: glow.height }
            PathLine { x: 0; y: 0 }
        }
    }
}
