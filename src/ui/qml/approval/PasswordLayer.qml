import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// Shows the wallet-password dialog above everything while a worker waits for the password. Sheets
// of the pages are popups above the page, so the dialog is a popup too, stacked over them; it never
// closes by itself (only an answer or Cancel ends it).
Item {
    id: host
    // The app, whose password prompt this shows.
    property AppRoot app: null
    visible: app !== null && app.passwords.open

    Popup {
        id: layer
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        z: 1000
        padding: 0
        closePolicy: Popup.NoAutoClose
        visible: host.visible && host.Window.window !== null
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.22) }
        background: Item {}
        // The dialog keeps its own size; the popup takes it from this holder.
        contentItem: Item {
            implicitWidth: dialog.width
            implicitHeight: dialog.height
            PasswordDialog {
                id: dialog
                objectName: "passwordDialog"
                app: host.app
                visible: host.visible
            }
        }
    }
}
