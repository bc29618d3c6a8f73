import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Brisel

// The rename question of an automation: a field that opens holding the current name, "Cancel" and
// "Rename". The field takes a name's bound; trimming, the bound, the unique name and the refusal
// during a background run belong to the app model's rename, which says so in its toasts.
Popup {
    id: rename
    property AppRoot app: null
    // Asked from an automation's editor: the thread renames, so that the editor follows.
    property AutomationThread thread: null
    // The automation's name when asked.
    property string name
    readonly property alias text: field.text

    function ask() {
        field.text = name
        open()
        field.input.forceActiveFocus()
        field.input.selectAll()
    }
    function confirm() {
        if (thread) thread.rename(field.text)
        else if (app) app.model.renameAutomation(name, field.text)
        close()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 300
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
    background: Rectangle {
        radius: 12
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
    }
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            text: "Rename automation"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
        }
        BoxedTextField {
            id: field
            objectName: "renameField"
            Layout.fillWidth: true
            placeholder: "Name"
            maximumLength: NameRules.maxLength
            input.onAccepted: rename.confirm()
        }
        RowLayout {
            Layout.topMargin: 4
            spacing: 8
            Item { Layout.fillWidth: true }
            OutlineButton {
                objectName: "cancelRename"
                text: "Cancel"
                onClicked: rename.close()
            }
            BlackButton {
                objectName: "confirmRename"
                text: "Rename"
                onClicked: rename.confirm()
            }
        }
    }
}
