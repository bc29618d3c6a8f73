import QtQuick
import Brisel

// The round holo button: four looks that hold for 1.7 s each and cross-fade over 0.9 s, a 10.4 s cycle
// that starts at the button's own random place, over a rainbow that turns once every 8 s. It shrinks
// to 94% while pressed; only the circle takes clicks.
Item {
    id: button
    property string symbol
    property string label
    signal clicked()

    readonly property real offset: Holo.offset()
    readonly property var cycle: Holo.buttonCycle(clock.t, offset)
    readonly property bool pressed: area.pressed

    implicitWidth: 38
    implicitHeight: 38

    HoloClock { id: clock }
    Item {
        anchors.centerIn: parent
        width: 38
        height: 38
        scale: area.pressed ? 0.94 : 1
        Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
        HoloLook {
            anchors.centerIn: parent
            index: button.cycle.look
            spin: button.cycle.spin
            symbol: button.symbol
            opacity: 1 - button.cycle.mix
        }
        HoloLook {
            anchors.centerIn: parent
            index: button.cycle.next
            spin: button.cycle.spin
            symbol: button.symbol
            opacity: button.cycle.mix
            visible: opacity > 0
        }
    }
    ClickArea {
        id: area
        anchors.centerIn: parent
        width: 38
        height: 38
        containmentMask: QtObject {
            function contains(point: point): bool { return Holo.inside(point, 38, 38, 19) }
        }
        onActivated: button.clicked()
    }

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()
}
