import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A menu in the window's own look, like the account menu: white, rounded, a hairline border, rows
// of PopupMenuItem (an Action put in it becomes one, with its shortcut shown), thin separators.
Menu {
    id: menu
    // Menus whose rows carry a second line ask for more room.
    property real minimumWidth: 220
    padding: 6
    overlap: 0
    delegate: PopupMenuItem {}
    background: Rectangle {
        implicitWidth: menu.minimumWidth
        radius: 10
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
    }
}
