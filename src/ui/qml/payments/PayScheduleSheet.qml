import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The schedule sheet: a new payment (fresh, or prefilled from a payee) or a stored one to edit. Who,
// to which address, how much of which token, from which day, how often, and a note, with the notes
// that explain the address, the amount and the saved payee; Save links the payment to its payee.
// Editing adds Delete, Pause or Resume, and Pay now, which pays the stored payment and so waits
// while the form holds unsaved changes. Return saves when saving is possible; Escape drops the edits.
PaySheet {
    id: sheet
    // The stored payment to edit (its id), or the payee a new payment goes to; neither: a new one.
    property string paymentID
    property string payeeID
    readonly property alias form: form
    readonly property alias datePopover: datePopover

    width: 440
    title: form.title

    Keys.onReturnPressed: if (form.valid) sheet.save()
    Keys.onEnterPressed: if (form.valid) sheet.save()

    function save() {
        if (form.save()) sheet.dismiss()
    }

    PayScheduleForm {
        id: form
        payments: sheet.app ? sheet.app.payments : null
        model: sheet.app ? sheet.app.model : null
        wallets: sheet.app ? sheet.app.wallets : null
    }
    Component.onCompleted: {
        if (paymentID.length > 0) form.startEditing(paymentID)
        else if (payeeID.length > 0) form.startForPayee(payeeID)
        else form.startNew()
        payeeField.forceActiveFocus()
    }

    PayField {
        label: "Pay"
        PayInputBox {
            TextField {
                id: payeeField
                objectName: "payeeField"
                Layout.fillWidth: true
                background: null
                padding: 0
                text: form.payee
                maximumLength: NameRules.maxLength
                placeholderText: "Name"
                placeholderTextColor: Theme.faint
                font.pointSize: Theme.pt(14)
                color: Theme.text
                selectByMouse: true
                onTextEdited: form.payee = text
            }
            PressStyle {
                id: payeeMenuButton
                objectName: "savedPayees"
                visible: form.payeeChoices.length > 0
                Accessible.name: "Saved payees"
                contentItem: Icon { name: "person.crop.circle"; size: 14; color: Theme.muted }
                onClicked: payeeMenu.popup(payeeMenuButton, 0, payeeMenuButton.height + 4)
                Tip { visible: payeeMenuButton.hovered; text: "Saved payees" }
                PopupMenu {
                    id: payeeMenu
                    objectName: "savedPayeesMenu"
                    Repeater {
                        model: form.payeeChoices
                        delegate: PopupMenuItem {
                            required property var modelData
                            objectName: "savedPayee"
                            text: modelData.name
                            onTriggered: form.choosePayee(modelData.id)
                        }
                    }
                }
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
        objectName: "addressNote"
        visible: text.length > 0
        symbol: form.addressProblem.length > 0 ? "xmark.circle" : ""
        text: form.addressProblem.length > 0 ? form.addressProblem : form.payeeNote
        color: form.addressProblem.length > 0 ? Theme.red : form.payeeNoteTone === "amber" ? Theme.amber : Theme.muted
    }

    RowLayout {
        width: parent.width
        spacing: 12
        PayField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Amount"
            PayInputBox {
                TextField {
                    id: amountField
                    objectName: "amountField"
                    Layout.fillWidth: true
                    background: null
                    padding: 0
                    text: form.amount
                    placeholderText: "0"
                    placeholderTextColor: Theme.faint
                    font.pointSize: Theme.pt(14)
                    color: Theme.text
                    selectByMouse: true
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    onTextEdited: form.amount = text
                }
            }
        }
        PayField {
            objectName: "tokenField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Token"
            PayMenuField {
                options: form.tokens.map(symbol => [symbol, symbol])
                selection: form.token
                onSelected: (value) => form.token = value
            }
        }
    }

    PayNoteLine {
        objectName: "amountNote"
        visible: text.length > 0
        symbol: "xmark.circle"
        text: form.amountProblem
        color: Theme.red
    }

    RowLayout {
        width: parent.width
        spacing: 12
        PayField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Date"
            PressStyle {
                id: dateButton
                objectName: "dateButton"
                width: parent.width
                pressedScale: 1
                Accessible.name: "Date"
                onClicked: datePopover.open()
                contentItem: PayInputBox {
                    Text {
                        objectName: "dateText"
                        Layout.fillWidth: true
                        text: form.dateText
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(14)
                        color: Theme.text
                    }
                    Icon { name: "calendar"; size: 12; color: Theme.faint }
                }
                PayDatePopover {
                    id: datePopover
                    y: dateButton.height + 4
                    year: form.year
                    month: form.month
                    day: form.day
                    onPicked: (y, m, d) => { form.pickDay(y, m, d); datePopover.close() }
                }
            }
        }
        PayField {
            objectName: "repeatField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Repeat"
            PayMenuField {
                options: [["once", "Once"], ["weekly", "Every week"], ["monthly", "Every month"]]
                selection: form.repeats
                onSelected: (value) => form.repeats = value
            }
        }
    }

    PayField {
        label: "Note"
        PayInputBox {
            TextField {
                id: noteField
                objectName: "noteField"
                Layout.fillWidth: true
                background: null
                padding: 0
                text: form.note
                placeholderText: "Optional, e.g. November rent"
                placeholderTextColor: Theme.faint
                font.pointSize: Theme.pt(14)
                color: Theme.text
                selectByMouse: true
                onTextEdited: form.note = text
            }
        }
    }

    Row {
        objectName: "payNowRow"
        visible: !form.isNew
        spacing: 10
        PayPillButton {
            id: payNow
            objectName: "payNowButton"
            kind: "accent"
            text: "Pay now"
            enabled: form.canPayNow
            opacity: enabled ? 1 : 0.4
            onClicked: if (form.payNow()) sheet.dismiss()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Opens Send with this filled in."
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12)
            color: Theme.hint
        }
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
            objectName: "pauseButton"
            visible: !form.isNew
            kind: "plain"
            Layout.preferredWidth: 110
            implicitWidth: 110
            text: form.paused ? "Resume" : "Pause"
            onClicked: form.togglePause()
        },
        PayWideButton {
            objectName: "mainButton"
            Layout.fillWidth: true
            kind: "black"
            text: form.isNew ? "Schedule" : "Save"
            enabled: form.valid
            onClicked: sheet.save()
        }
    ]
}
