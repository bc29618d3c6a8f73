import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The context menu of one calendar item: "Open", "Mark done" or "Mark not done" for the app's own
// tasks, "Ask Brisel", and "Delete" after a divider for the app's own items. `item` holds the item's
// values as the host shows it; "Open" runs the host's own open (the `open` signal).
PopupMenu {
    id: menu
    property AppRoot app: null
    property var item: ({})
    signal open()

    objectName: "calItemMenu"

    CalItemActions {
        id: actions
        store: menu.app ? menu.app.calendar : null
        model: menu.app ? menu.app.model : null
        toasts: menu.app ? menu.app.toasts : null
    }

    PopupMenuItem { objectName: "openEntry"; text: "Open"; symbol: "arrow.up.right"; onTriggered: menu.open() }
    PopupMenuItem {
        objectName: "markDoneEntry"
        text: "Mark done"
        symbol: "checkmark.circle"
        visible: menu.item.markDone === true
        height: visible ? implicitHeight : 0
        onTriggered: actions.markDone(menu.item.itemID)
    }
    PopupMenuItem {
        objectName: "markNotDoneEntry"
        text: "Mark not done"
        symbol: "circle"
        visible: menu.item.markNotDone === true
        height: visible ? implicitHeight : 0
        onTriggered: actions.markNotDone(menu.item.itemID)
    }
    PopupMenuItem { objectName: "askEntry"; text: "Ask Brisel"; symbol: "sparkles"; onTriggered: actions.ask(menu.item) }
    MenuSeparator {
        objectName: "deleteDivider"
        visible: menu.item.remove === true
        height: visible ? implicitHeight : 0
        contentItem: Rectangle { implicitHeight: 1; color: Theme.border }
    }
    PopupMenuItem {
        objectName: "deleteEntry"
        text: "Delete"
        symbol: "trash"
        destructive: true
        visible: menu.item.remove === true
        height: visible ? implicitHeight : 0
        onTriggered: actions.remove(menu.item.itemID)
    }
}
