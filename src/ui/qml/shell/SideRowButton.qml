import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The sidebar's row button: its label on a rounded fill that is full while the row stands for what
// the page area shows, light while the pointer is over it or it is pressed, and clear otherwise. The
// whole row takes clicks; the label brings its own colours.
AbstractButton {
    id: row
    property bool active: false
    readonly property color fill: active ? Theme.hover
                                         : (hovered || down) ? Qt.rgba(Theme.hover.r, Theme.hover.g, Theme.hover.b, 0.7)
                                                             : "transparent"
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    background: Rectangle {
        objectName: "rowFill"
        radius: 8
        color: row.fill
        Behavior on color { ColorAnimation { duration: Motion.duration(0.12); easing.type: Easing.OutCubic } }
    }
    FocusRing {}
}
