import QtQuick
import Brisel

// The thin rainbow progress bar: a faint track and a fill of `value` (0 to 1, clamped) that settles
// to each new value without overshoot, with a white sheen crossing it every 3.6 s.
Item {
    id: bar
    property real value: 0

    implicitHeight: 4
    height: 4

    HoloClock { id: clock }
    Rectangle {
        anchors.fill: parent
        radius: 2
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.07)
    }
    Item {
        id: fill
        height: 4
        width: Holo.barFill(bar.value, bar.width)
        clip: true
        Behavior on width { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) } }

        readonly property var sheen: Holo.barSheen(width, clock.t)
        Rectangle {
            anchors.fill: parent
            radius: 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Holo.colors[0] }
                GradientStop { position: 0.2; color: Holo.colors[1] }
                GradientStop { position: 0.4; color: Holo.colors[2] }
                GradientStop { position: 0.6; color: Holo.colors[3] }
                GradientStop { position: 0.8; color: Holo.colors[4] }
                GradientStop { position: 1.0; color: Holo.colors[0] }
            }
        }
        Rectangle {
            x: fill.sheen.x
            width: fill.sheen.width
            height: 4
            radius: 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.7) }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
    }

    Accessible.role: Accessible.ProgressBar
    Accessible.name: Holo.percent(value)
}
