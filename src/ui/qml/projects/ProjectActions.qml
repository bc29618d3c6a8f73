import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Brisel

// A project's rename prompt and delete question, raised by its tile or its page. The prompt opens
// holding the project's current name; "Rename" hands the typed text to the model's rename, which
// trims and checks it and quietly keeps the old name for a blank, unchanged or taken one. "Delete
// project" deletes it; its chats move to Recents.
Item {
    id: actions
    property AppRoot app: null
    property string project
    readonly property alias renaming: renamePrompt.visible
    readonly property alias deleting: deleteQuestion.visible

    function rename() {
        field.text = project
        renamePrompt.open()
        field.input.forceActiveFocus()
        field.input.selectAll()
    }
    function remove() { deleteQuestion.open() }

    Popup {
        id: renamePrompt
        objectName: "renameProject"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: 300
        modal: true
        focus: true
        padding: 20
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Rectangle { radius: 12; color: Theme.bg; border.width: 1; border.color: Theme.border }
        function confirm() {
            if (actions.app) actions.app.model.renameProject(actions.project, field.text)
            close()
        }
        contentItem: ColumnLayout {
            spacing: 12
            Text {
                text: "Rename project"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.text
            }
            BoxedTextField {
                id: field
                objectName: "projectNameField"
                Layout.fillWidth: true
                placeholder: "Name"
                maximumLength: NameRules.maxLength
                input.onAccepted: renamePrompt.confirm()
            }
            RowLayout {
                Layout.topMargin: 4
                spacing: 8
                Item { Layout.fillWidth: true }
                OutlineButton {
                    objectName: "cancelRename"
                    text: "Cancel"
                    onClicked: renamePrompt.close()
                }
                BlackButton {
                    objectName: "confirmRename"
                    text: "Rename"
                    onClicked: renamePrompt.confirm()
                }
            }
        }
    }

    Popup {
        id: deleteQuestion
        objectName: "deleteProject"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: 320
        modal: true
        focus: true
        padding: 20
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Rectangle { radius: 12; color: Theme.bg; border.width: 1; border.color: Theme.border }
        contentItem: ColumnLayout {
            spacing: 8
            Text {
                objectName: "deleteTitle"
                Layout.fillWidth: true
                text: "Delete " + NameRules.inSentence(actions.project) + "?"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                Layout.fillWidth: true
                text: "Its chats move to Recents. Its files and instructions are removed."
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
                    onClicked: deleteQuestion.close()
                }
                DestructiveButton {
                    objectName: "confirmDelete"
                    text: "Delete project"
                    onClicked: {
                        deleteQuestion.close()
                        if (actions.app) actions.app.model.deleteProject(actions.project)
                    }
                }
            }
        }
    }
}
