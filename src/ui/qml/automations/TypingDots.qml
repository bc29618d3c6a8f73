import QtQuick
import Brisel

// Three dots in a capsule, shown while an automation's thread prepares its answer. They pulse from
// left to right; with the desktop's reduced motion they stand still at full strength. Hidden, or on a
// window at rest, they stop.
Rectangle {
    id: dots

    property bool reduceMotion: Holo.reduceMotion
    readonly property bool pulsing: !reduceMotion && gate.live

    // The dot at that index (0 to 2), for tests.
    function dot(index) { return repeater.itemAt(index) }

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 20
    radius: height / 2
    color: Theme.hover
    Accessible.role: Accessible.Indicator
    Accessible.name: "Typing"

    LoopGate { id: gate }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        Repeater {
            id: repeater
            model: 3

            Rectangle {
                id: one
                required property int index
                // The pulse between 0.3 and 1, each step delayed by the dot's place in the row.
                property real pulse: 0.3

                width: 6
                height: 6
                radius: 3
                color: Theme.faint
                opacity: dots.reduceMotion ? 1 : pulse

                SequentialAnimation on pulse {
                    running: dots.pulsing
                    loops: Animation.Infinite
                    PropertyAction { value: 0.3 }
                    PauseAnimation { duration: one.index * 150 }
                    NumberAnimation { to: 1; duration: Motion.duration(0.5); easing.type: Motion.easing(1) }
                    PauseAnimation { duration: one.index * 150 }
                    NumberAnimation { to: 0.3; duration: Motion.duration(0.5); easing.type: Motion.easing(1) }
                }
            }
        }
    }
}
