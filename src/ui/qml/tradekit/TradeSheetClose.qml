import QtQuick
import QtQuick.Templates as T
import Brisel

// The round close button of the trade sheets; Escape presses it too. It shrinks to 94 % while
// pressed.
T.Button {
    id: control
    focusPolicy: Qt.NoFocus
    padding: 0
    implicitWidth: 28
    implicitHeight: 28
    scale: down ? 0.94 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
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
        enabled: control.visible && control.enabled
        onActivated: control.clicked()
    }
}
