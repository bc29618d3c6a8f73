import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The payee sheet: a name and an address (EVM, ENS, Solana or VESK), the warning of a text that is
// no address, how many scheduled payments follow the payee, and where it is kept. Saving labels a
// chain address in the wallet's saved addresses; editing adds Delete. Return saves when saving is
// possible; Escape drops the typing.
PaySheet {
    id: sheet
    // The stored payee to edit (its id); empty for a new one.
    property string payeeID
    readonly property alias form: form

    width: 440
    title: form.title

    Keys.onReturnPressed: if (form.valid) sheet.save()
    Keys.onEnterPressed: if (form.valid) sheet.save()

    function save() {
        if (form.save()) sheet.dismiss()
    }

    PayeeForm {
        id: form
        payments: sheet.app ? sheet.app.payments : null
        model: sheet.app ? sheet.app.model : null
    }
    Component.onCompleted: {
        if (payeeID.length > 0) form.startEditing(payeeID)
        else form.startNew()
        nameField.forceActiveFocus()
    }

    PayField {
        label: "Name"
        PayInputBox {
            TextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                background: null
                padding: 0
                text: form.name
                maximumLength: NameRules.maxLength
                placeholderText: "e.g. Landlord"
                placeholderTextColor: Theme.faint
                font.pointSize: Theme.pt(14)
                color: Theme.text
                selectByMouse: true
                onTextEdited: form.name = text
            }
        }
    }

    PayField {
        label: "Address or ENS"
        PayInputBox {
            TextField {
                id: addrField
                objectName: "addrField"
                Layout.fillWidth: true
                background: null
                padding: 0
                text: form.addr
                placeholderText: "0x…, name.eth, Solana or VESK"
                placeholderTextColor: Theme.faint
                font.family: "monospace"
                font.pointSize: Theme.pt(13)
                color: Theme.text
                selectByMouse: true
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onTextEdited: form.addr = text
            }
        }
    }

    PayNoteLine {
        objectName: "addressWarning"
        visible: form.addressProblem.length > 0
        symbol: "xmark.circle"
        text: form.addressProblem
        color: Theme.red
    }
    PayNoteLine {
        objectName: "linkedNote"
        visible: form.linkedNote.length > 0
        text: form.linkedNote
        color: Theme.muted
    }
    PayNoteLine {
        objectName: "storageNote"
        text: form.storageNote
        color: Theme.hint
    }

    foot: [
        PayWideButton {
            objectName: "deleteButton"
            visible: !form.isNew
            kind: "plain"
            Layout.preferredWidth: 52
            implicitWidth: 52
            Accessible.name: "Delete"
            contentItem: Icon { name: "trash"; size: 14; color: Theme.text }
            onClicked: { form.remove(); sheet.dismiss() }
        },
        PayWideButton {
            objectName: "mainButton"
            Layout.fillWidth: true
            kind: "black"
            text: form.isNew ? "Add" : "Save"
            enabled: form.valid
            onClicked: sheet.save()
        }
    ]
}
