import QtQuick
import Brisel

// A small indeterminate spinner: a faint ring with a bright arc running around it. It turns only
// while it is shown and the window is looked at (`turning`); a spinner left on a resting window stands.
Item {
    id: spinner
    property color color: Theme.muted
    property bool running: visible
    readonly property bool turning: running && gate.live
    implicitWidth: 14
    implicitHeight: 14

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: Math.max(1.5, spinner.width / 8)
        border.color: Qt.rgba(spinner.color.r, spinner.color.g, spinner.color.b, 0.25)
    }
    LoopGate { id: gate }
    Item {
        anchors.fill: parent
        RotationAnimation on rotation { running: spinner.turning; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
        Rectangle {
            x: (parent.width - width) / 2
            width: Math.max(1.5, spinner.width / 8) * 1.4
            height: width
            radius: width / 2
            color: spinner.color
        }
    }
}
