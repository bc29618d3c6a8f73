import QtQuick
import Brisel

// The background of the composer's tool buttons and of menu rows: a rounded hover-coloured fill
// while pressed or under the pointer, clear otherwise. `contentScale` is what the owning button
// scales itself by: 0.94 while pressed when `shrinks` is set, else 1, sprung.
Item {
    id: face
    property bool pressed: false
    property real radius: 8
    property bool shrinks: false
    readonly property bool hover: pointer.hovered
    property real contentScale: shrinks && pressed ? 0.94 : 1

    Behavior on contentScale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    Rectangle {
        anchors.fill: parent
        radius: face.radius
        color: face.pressed || face.hover ? Theme.hover : "transparent"
    }
    HoverHandler { id: pointer }
}
