import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The item sheet's editor of one of the app's own items: the title, task or event, day, time,
// length, project and status, the item's shortcuts, and delete and save. `sheetState` is the sheet's
// CalItemSheetState. Return saves when the title isn't blank; Ctrl+Delete deletes while no text
// field has the keyboard.
PaySheet {
    id: editor
    property var sheetState
    width: 440
    objectName: "editorFace"

    Component.onCompleted: if (sheetState.isNew) titleField.forceActiveFocus()

    header: [
        TextField {
            id: titleField
            objectName: "titleField"
            width: parent ? parent.width : 300
            text: editor.sheetState.t
            placeholderText: editor.sheetState.placeholder
            font.pointSize: Theme.pt(18)
            font.weight: Font.DemiBold
            font.letterSpacing: -0.2
            color: Theme.text
            placeholderTextColor: Theme.faint
            background: Item {}
            leftPadding: 0
            onTextEdited: editor.sheetState.t = text
            onAccepted: editor.sheetState.save()
        }
    ]

    CalWideSeg {
        objectName: "kindSwitch"
        width: parent.width
        options: editor.sheetState.kindOptions
        selection: editor.sheetState.event
        enabled: !editor.sheetState.kindLocked
        onSelected: (value) => editor.sheetState.event = value
    }
    Text {
        objectName: "eventNote"
        visible: editor.sheetState.note.length > 0
        width: parent.width
        text: editor.sheetState.note
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12)
        color: Theme.faint
    }
    Row {
        width: parent.width
        spacing: 12
        PayField {
            width: (parent.width - 12) / 2
            label: "Date"
            PayInputBox {
                id: dateBox
                objectName: "dateField"
                Layout.fillWidth: true
                // Tab reaches it; Space opens the day picker.
                activeFocusOnTab: true
                Keys.onSpacePressed: picker.open()
                border.color: activeFocus ? Theme.accent : Theme.border
                border.width: activeFocus ? 2 : 1
                Text { Layout.fillWidth: true; text: editor.sheetState.dateText; font.pointSize: Theme.pt(14); color: Theme.text }
                Icon { name: "calendar"; size: 12; color: Theme.faint }
                TapHandler { onTapped: picker.open() }
                CalDatePicker {
                    id: picker
                    y: dateBox.height + 4
                    date: editor.sheetState.date
                    onPicked: (day) => { editor.sheetState.date = day; picker.close() }
                }
            }
        }
        PayField {
            width: (parent.width - 12) / 2
            label: "Time"
            PayMenuField {
                objectName: "timeField"
                Layout.fillWidth: true
                options: editor.sheetState.timeOptions
                selection: editor.sheetState.time
                onSelected: (value) => editor.sheetState.time = value
            }
        }
    }
    Row {
        width: parent.width
        spacing: 12
        PayField {
            objectName: "lengthBox"
            width: (parent.width - 12) / 2
            label: "Length"
            enabled: editor.sheetState.time >= 0
            opacity: enabled ? 1 : 0.5
            PayMenuField {
                objectName: "lengthField"
                Layout.fillWidth: true
                options: editor.sheetState.lengthOptions
                selection: editor.sheetState.dur
                onSelected: (value) => editor.sheetState.dur = value
            }
        }
        PayField {
            width: (parent.width - 12) / 2
            label: "Project"
            PayMenuField {
                objectName: "projectField"
                Layout.fillWidth: true
                options: editor.sheetState.projectOptions
                selection: editor.sheetState.project
                onSelected: (value) => editor.sheetState.project = value
            }
        }
    }
    PayField {
        objectName: "statusBox"
        visible: !editor.sheetState.event
        width: parent.width
        label: "Status"
        CalWideSeg {
            objectName: "statusSwitch"
            width: parent.width
            options: editor.sheetState.statusOptions
            selection: editor.sheetState.status
            onSelected: (value) => editor.sheetState.status = value
        }
    }
    PayFlow {
        objectName: "itemPills"
        visible: !editor.sheetState.isNew
        width: parent.width
        spacing: 8
        lineSpacing: 6
        PayPillButton {
            objectName: "openProjectPill"
            visible: editor.sheetState.hasProject
            kind: "outline"
            text: "Open project"
            onClicked: editor.sheetState.openProject()
        }
        PayPillButton {
            objectName: "openPill"
            visible: editor.sheetState.hasOpen
            kind: "outline"
            text: "Open"
            onClicked: editor.sheetState.open()
        }
        PayPillButton { objectName: "askPill"; kind: "accent"; text: "Ask"; onClicked: editor.sheetState.ask() }
    }

    Shortcut {
        sequence: "Ctrl+Del"
        enabled: !editor.sheetState.isNew && !(editor.Window.activeFocusItem instanceof TextInput) && !FocusFence.covered
        onActivated: editor.sheetState.remove()
    }
    foot: [
        PayWideButton {
            objectName: "deleteButton"
            visible: !editor.sheetState.isNew
            Layout.preferredWidth: 52
            kind: "plain"
            text: ""
            Accessible.name: "Delete"
            onClicked: editor.sheetState.remove()
            Icon { anchors.centerIn: parent; name: "trash"; size: 14; color: Theme.text }
        },
        PayWideButton {
            objectName: "saveButton"
            Layout.fillWidth: true
            kind: "black"
            text: editor.sheetState.saveTitle
            enabled: editor.sheetState.canSave
            onClicked: editor.sheetState.save()
        }
    ]
}
