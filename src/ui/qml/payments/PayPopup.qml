import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A payments sheet over the window: dimmed behind, closed by Escape or a press outside, its top
// fixed once open. The sheet is built anew each time it opens and dropped when it closes; `closed`
// tells the owner to clear its state.
SheetPopup {
    id: popup
    property bool open: false
    property Component sheet
    // The sheet while it shows, else null.
    readonly property Item content: loader.item

    focus: true
    visible: open && parent !== null
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    contentItem: Loader {
        id: loader
        active: popup.visible
        focus: true
        sourceComponent: popup.sheet
    }
}
