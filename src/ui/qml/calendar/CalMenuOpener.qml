import QtQuick
import Brisel

// An item's secondary click: it makes the item's context menu when it is asked for and lets it go
// once it closes, so that a view of many items carries no menus until one is wanted. The menu opens
// at the pointer; a host that gives the item's values only when wanted sets `item` on `asked`.
ContextMenuArea {
    id: opener
    property AppRoot app: null
    property var item: ({})
    signal open()

    menuSource: Component {
        CalItemMenu {
            app: opener.app
            item: opener.item
            onOpen: opener.open()
            onClosed: destroy()
        }
    }
}
