import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// A payments sheet over the window: dimmed behind, closed by Escape or a press outside. The sheet is
// built anew each time it opens and dropped when it closes; `closed` tells the owner to clear its
// state.
Popup {
    id: popup
    property bool open: false
    property Component sheet
    // The sheet while it shows, else null.
    readonly property Item content: loader.item

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    visible: open && parent !== null
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
    background: Item {}
    contentItem: Loader {
        id: loader
        active: popup.visible
        focus: true
        sourceComponent: popup.sheet
    }
}
