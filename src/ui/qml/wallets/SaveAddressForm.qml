import QtQuick
import QtQuick.Layouts
import Brisel

// "Save an address", in place of the send form: a label, the address's family and the address. Save
// stays off until the label has a character and the address fits the family; the line under the
// address says what is wrong. Back keeps what was typed.
SheetChrome {
    id: form
    property SendSheetState state: null
    objectName: "saveAddressForm"
    title: "Save an address"
    width: 460
    hasBack: true
    onBack: form.state.back()

    FormField {
        width: parent.width
        label: "Label"
        BoxedTextField {
            objectName: "labelInput"
            placeholder: "e.g. Coinbase deposit"
            maximumLength: NameRules.maxLength
            text: form.state.newLabel
            onTextChanged: form.state.newLabel = text
        }
    }
    FormField {
        width: parent.width
        label: "Type"
        Segmented {
            objectName: "kindPicker"
            width: parent.width
            options: [["evm", "EVM networks"], ["solana", "Solana"], ["vesk", "VESK"]]
            // Chosen once the segments exist; from then on the taps choose.
            Component.onCompleted: selection = form.state.newKind
            onSelectionChanged: if (selection !== undefined) form.state.newKind = selection
        }
    }
    FormField {
        width: parent.width
        label: "Address"
        BoxedTextField {
            objectName: "newAddressInput"
            mono: true
            placeholder: form.state.addPlaceholder
            text: form.state.newAddress
            onTextChanged: form.state.newAddress = text
        }
    }
    Row {
        visible: form.state.addError.length > 0
        width: parent.width
        spacing: 6
        Icon { name: "exclamationmark.circle"; size: 12; color: Theme.red; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "addError"
            text: form.state.addError
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.red
        }
    }
    NoteBox {
        width: parent.width
        symbol: "checkmark.shield"
        text: "For safety, a new address can be used 24 hours after you save it. Saved addresses stay on this device."
        tint: Theme.muted
    }

    foot: [
        WideButton {
            objectName: "saveBack"
            Layout.fillWidth: true
            kind: "plain"
            text: "Back"
            onClicked: form.state.back()
        },
        WideButton {
            objectName: "saveAddress"
            Layout.fillWidth: true
            kind: "black"
            text: "Save address"
            enabled: form.state.canSave
            onClicked: form.state.save()
        }
    ]
}
