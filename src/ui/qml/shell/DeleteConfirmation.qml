import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Brisel

// Asks before a chat is deleted. It shows while the sidebar holds a chat to confirm; "Delete"
// deletes it, and "Cancel", Escape or a click outside only forget the question.
Popup {
    id: confirm
    property SidebarState side
    readonly property bool asking: side !== null && side.confirmDelete.id !== undefined

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 300
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: asking
    onClosed: if (asking) side.cancelDeletion()

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
    background: Rectangle {
        radius: 12
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
    }
    contentItem: ColumnLayout {
        spacing: 8
        Text {
            text: "Delete this chat?"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            objectName: "deleteMessage"
            Layout.fillWidth: true
            text: confirm.side ? confirm.side.deleteMessage : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.muted
        }
        RowLayout {
            Layout.topMargin: 10
            spacing: 8
            Item { Layout.fillWidth: true }
            OutlineButton {
                objectName: "cancelDelete"
                text: "Cancel"
                onClicked: confirm.side.cancelDeletion()
            }
            DestructiveButton {
                objectName: "confirmDelete"
                text: "Delete"
                onClicked: confirm.side.confirmDeletion()
            }
        }
    }
}
