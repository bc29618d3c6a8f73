import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The model sheet presented over the window, as the composer shows it when the chat-mode menu asks
// for the models: open() shows it centred over a dimmed window; its close button, Escape and a click
// on the dimmed window close it. The sheet is read from its file and made when the popup first opens,
// so that a window that never shows it never waits for it, and is kept from then on.
Popup {
    id: popup
    property AppRoot app: null
    property bool made: false

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    padding: 0
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: null
    onAboutToShow: {
        made = true
        if (sheet.status === Loader.Null)
            sheet.setSource("ModelSheet.qml", { objectName: "modelSheet", app: popup.app, visible: popup.visible })
    }

    contentItem: Loader { id: sheet }
    Binding { target: sheet.item; property: "app"; value: popup.app; when: sheet.item !== null }
    // Counted among the open sheets only while the popup shows.
    Binding { target: sheet.item; property: "visible"; value: popup.visible; when: sheet.item !== null }
    Connections {
        target: sheet.item
        function onDismiss() { popup.close() }
    }
}
