import QtQuick
import Brisel

// A soft rounded highlight under a control while the pointer is over it. Placed as a child of the
// control it decorates: it reaches 6 points beyond the control's sides and 3 beyond its top and
// bottom, behind it, without changing the control's own size or place.
Item {
    id: lift
    property real radius: 8
    readonly property bool hover: pointer.hovered

    z: -1
    anchors.fill: parent
    anchors.leftMargin: -6
    anchors.rightMargin: -6
    anchors.topMargin: -3
    anchors.bottomMargin: -3

    Rectangle {
        anchors.fill: parent
        radius: lift.radius
        color: Theme.hover
        opacity: lift.hover ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
    }
    HoverHandler { id: pointer }
}
