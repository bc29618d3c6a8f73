import QtQuick
import Brisel

// The ring round a control that has the keyboard by Tab or Shift+Tab (not by a click): where the
// next Space goes. Drawn just outside the control it is declared in, over its look.
Rectangle {
    objectName: "focusRing"
    // The control whose keyboard focus the ring shows; the item it is declared in.
    property Item control: parent
    // A control's focus from Tab; an item that is not a control says when itself.
    property bool shown: control !== null && control.visualFocus === true
    readonly property real gap: 3
    anchors.fill: parent
    anchors.margins: -gap
    radius: Math.min(height / 2, 12)
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    visible: shown
}
