import QtQuick
import Brisel

// Makes an item's context menu when it is asked for and lets it go once it closes, so that a view
// of many items carries no menus until one is wanted. `show()` opens it at the pointer.
Item {
    id: opener
    property AppRoot app: null
    property var item: ({})
    signal open()

    function show() { menu.createObject(opener).popup() }

    Component {
        id: menu
        CalItemMenu {
            app: opener.app
            item: opener.item
            onOpen: opener.open()
            onClosed: destroy()
        }
    }
}
