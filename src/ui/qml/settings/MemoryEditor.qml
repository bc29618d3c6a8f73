import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The long-term memory notes, one per line, as the settings page's memory tab shows them. The draft
// starts from the stored text each time the pane is shown; Save writes it through the app model,
// which hands the notes to the assistant and confirms only when the file was written.
Column {
    id: editor
    // The app: its memory store holds the saved notes, its model saves new ones.
    property AppRoot app: null
    property string draft: app ? app.memory.text : ""
    readonly property bool dirty: app !== null && draft !== app.memory.text
    readonly property int count: app ? app.memory.countLines(draft) : 0

    spacing: 10
    width: 560

    function reset() { draft = app ? app.memory.text : "" }
    function save() {
        if (!dirty || !app) return
        field.focus = false
        app.model.saveMemory(draft)
    }
    function discard() { reset() }

    onVisibleChanged: if (visible) reset()
    Component.onCompleted: reset()

    Shortcut {
        sequence: "Ctrl+S"
        enabled: editor.visible && editor.dirty && !FocusFence.covered
        onActivated: editor.save()
    }

    Item {
        width: parent.width
        height: Math.max(title.implicitHeight, fileName.implicitHeight)
        Row {
            id: title
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Icon { name: "book.closed"; size: 13.5; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "Long-term memory"
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                color: Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Text {
            id: fileName
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "brisel.md"
            font.family: "monospace"
            font.pixelSize: 12
            color: Theme.hint
        }
    }

    Text {
        width: parent.width
        text: "Brisel follows this in every new chat. Add to it here, or say \"remember \u2026\" in chat. It stays on this device."
        font.pixelSize: 13
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    Rectangle {
        id: box
        width: parent.width
        height: Math.max(220, field.implicitHeight)
        radius: 12
        color: Theme.subtle
        border.width: 1
        border.color: field.activeFocus ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.4) : Theme.border

        TextArea {
            id: field
            objectName: "memoryField"
            anchors.fill: parent
            padding: 12
            text: editor.draft
            onTextChanged: if (text !== editor.draft) editor.draft = text
            font.family: "monospace"
            font.pointSize: Theme.pt(13.5)
            color: Theme.text
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            background: null
            Accessible.name: "Long-term memory"
        }
        Text {
            objectName: "memoryPlaceholder"
            visible: editor.draft.length === 0
            x: 17
            y: 12
            text: "Empty. One note per line, for example:\n- Keep answers short\n- I live in Berlin, show prices in euros"
            font: field.font
            color: Theme.hint
        }
    }

    Item {
        width: parent.width
        height: saveButton.implicitHeight
        Text {
            objectName: "memoryCount"
            anchors.verticalCenter: parent.verticalCenter
            text: editor.count === 1 ? "1 note" : editor.count + " notes"
            font.pixelSize: 12
            color: Theme.hint
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            OutlineButton {
                objectName: "memoryDiscard"
                text: "Discard"
                visible: opacity > 0
                opacity: editor.dirty ? 1 : 0
                scale: editor.dirty ? 1 : 0.95
                Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
                Behavior on scale { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
                onClicked: editor.discard()
            }
            BlackButton {
                id: saveButton
                objectName: "memorySave"
                text: "Save"
                enabled: editor.dirty
                opacity: editor.dirty ? 1 : 0.4
                onClicked: editor.save()
            }
        }
    }
}
