import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The window's menus in their own look: a menu bar menu with shortcuts, the Go menu with symbols
// and digits, the composer's + menu with a command's description on a second line, and a tooltip.
Rectangle {
    id: scene
    color: Theme.bg

    Item { id: fileAnchor; x: 20; y: 20 }
    Item { id: goAnchor; x: 280; y: 20 }
    Item { id: commandAnchor; x: 540; y: 20 }

    PopupMenu {
        id: fileMenu
        parent: fileAnchor
        Action { text: "New Chat"; shortcut: "Ctrl+N" }
        Action { text: "Settings…"; shortcut: "Ctrl+," }
        MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
        Action { text: "Quit"; shortcut: StandardKey.Quit }
    }
    PopupMenu {
        id: goMenu
        parent: goAnchor
        Repeater {
            model: Ui.goRoutes()
            delegate: PopupMenuItem {
                required property string modelData
                required property int index
                text: modelData === "home" ? "Home" : Ui.routeTitle(modelData)
                symbol: Ui.routeSymbol(modelData)
                hint: Ui.shortcutText("Ctrl+" + (index + 1))
            }
        }
    }
    PopupMenu {
        id: commandMenu
        parent: commandAnchor
        minimumWidth: 300
        PopupMenuItem { text: "Add a file"; symbol: "paperclip" }
        MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
        PopupMenuItem { text: "/remember"; detail: "Save a note the assistant keeps in mind" }
        PopupMenuItem { text: "Project\nNone" }
        PopupMenuItem { text: "No project"; checkable: true; checked: true }
        PopupMenuItem { text: "Delete"; symbol: "trash"; destructive: true }
    }
    Rectangle {
        id: tipOwner
        x: 600; y: 330; width: 30; height: 30; radius: 8
        color: Theme.hover
        Icon { anchors.centerIn: parent; name: "paperclip"; size: 17; color: Theme.muted }
        Tip { visible: true; delay: 0; text: "Attach a file" }
    }
    Timer {
        running: scene.Window.window !== null
        interval: 1
        onTriggered: { fileMenu.open(); goMenu.open(); commandMenu.open() }
    }
}
