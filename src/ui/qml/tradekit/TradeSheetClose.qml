import QtQuick
import Brisel

// The round close button of the trade sheets; Escape presses it too. The kit's press look: it
// shrinks to 94 % while pressed.
PressStyle {
    id: control
    implicitWidth: 28
    implicitHeight: 28
    Accessible.name: qsTr("Close")

    contentItem: Icon {
        name: "xmark"
        size: 12
        color: Theme.muted
    }
    background: Rectangle {
        radius: width / 2
        color: Theme.hover
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: control.visible && control.enabled && !FocusFence.covered
        onActivated: control.clicked()
    }
}
