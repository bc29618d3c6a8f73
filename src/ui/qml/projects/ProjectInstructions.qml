import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A project's instructions ("project.md"): shown read-only (headings removed), or the placeholder
// while none are stored; "Edit" opens a plain editor on the stored text (or the project's template),
// "Close" drops what was typed, and "Save" (Ctrl+S), enabled once the text differs, stores it exactly
// as typed.
Column {
    id: view
    property string name
    // Whether instructions are stored, as shown, and the text an edit starts from.
    property bool held: false
    property string shown
    property string current
    property bool editing: false
    readonly property alias text: editor.text
    readonly property bool canSave: editing && editor.text !== current

    signal save(string text)

    spacing: 12

    function toggle() {
        if (!editing) editor.text = current
        editing = !editing
        if (editing) editor.forceActiveFocus()
    }
    function store() {
        if (!canSave) return
        const typed = editor.text
        editing = false
        view.save(typed)
    }

    Row {
        width: parent.width
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "doc.plaintext"
            size: 13
            color: Theme.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Instructions"
            font.pointSize: Theme.pt(14)
            font.weight: Font.Medium
            color: Theme.text
        }
        Text {
            id: fileName
            anchors.verticalCenter: parent.verticalCenter
            text: "project.md"
            font.family: Theme.monoFamily
            font.pointSize: Theme.pt(13)
            color: Theme.hint
        }
        Item {
            width: Math.max(0, view.width - x - editButton.width - 6)
            height: 1
        }
        PlainCardButton {
            id: editButton
            objectName: "editInstructions"
            anchors.verticalCenter: parent.verticalCenter
            text: view.editing ? "Close" : "Edit"
            onClicked: view.toggle()
        }
    }

    Column {
        visible: view.editing
        width: parent.width
        spacing: 12
        Rectangle {
            width: parent.width
            height: Math.max(220, editor.implicitHeight)
            radius: 12
            color: Theme.subtle
            border.width: 1
            border.color: Theme.border
            TextArea {
                id: editor
                objectName: "instructionsEditor"
                anchors.fill: parent
                padding: 10
                background: null
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                selectByMouse: true
                font.family: Theme.monoFamily
                font.pointSize: Theme.pt(13)
                color: Theme.text
                // Ctrl+S belongs to the editor while it has the keyboard, whatever shortcut is around.
                Keys.onShortcutOverride: (event) => {
                    if (event.key === Qt.Key_S && (event.modifiers & Qt.ControlModifier)) event.accepted = true
                }
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_S && (event.modifiers & Qt.ControlModifier)) {
                        view.store()
                        event.accepted = true
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: saveButton.implicitHeight
            BlackButton {
                id: saveButton
                objectName: "saveInstructions"
                anchors.right: parent.right
                text: "Save"
                enabled: view.canSave
                onClicked: view.store()
            }
        }
    }
    TextEdit {
        objectName: "shownInstructions"
        visible: !view.editing && view.held
        width: parent.width
        text: view.shown
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pointSize: Theme.pt(13.5)
        color: Theme.muted
    }
    Text {
        objectName: "noInstructions"
        visible: !view.editing && !view.held
        width: parent.width
        text: "No instructions yet. Add the goal, rules to follow and how Brisel should reply in this project."
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.round(Theme.pt(13.5) * 4 / 3) + 6
        font.pointSize: Theme.pt(13.5)
        color: Theme.hint
    }
}
