import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The send form: wallet and network, the recipient with its status line, the saved addresses, the
// amount and asset with the share chips and the line under them, and Review (Return too, while it is
// allowed). It binds to the sheet's state and keeps nothing of its own.
SheetChrome {
    id: form
    property SendSheetState state: null
    readonly property string tone: state ? state.statusTone : ""

    objectName: "sendForm"
    title: "Send"
    width: 460
    Keys.onReturnPressed: if (form.state.canReview) form.state.review()
    Keys.onEnterPressed: if (form.state.canReview) form.state.review()

    Row {
        width: parent.width
        spacing: 10
        FormField {
            width: (parent.width - 10) / 2
            label: "From"
            MenuField {
                objectName: "fromMenu"
                current: form.state.fromTitle
                currentSymbol: form.state.fromID.length > 0 ? "key.horizontal" : ""
                options: form.state.walletOptions.map(o => o.title)
                onPicked: (index) => form.state.fromID = form.state.walletOptions[index].id
            }
        }
        FormField {
            width: (parent.width - 10) / 2
            label: "Network"
            MenuField {
                objectName: "networkMenu"
                current: form.state.chainTitle
                currentLogo: form.state.chainLogo
                options: form.state.chainOptions.map(o => o.title)
                onPicked: (index) => form.state.chainIndex = index
            }
        }
    }

    Column {
        width: parent.width
        spacing: 0
        FormField {
            width: parent.width
            label: "Address"
            FieldBox {
                width: parent.width
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 8
                    TextField {
                        id: addressInput
                        objectName: "addressInput"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - pasteButton.width - 8
                        padding: 0
                        background: null
                        text: form.state.address
                        placeholderText: form.state.addressPlaceholder
                        placeholderTextColor: Theme.faint
                        color: Theme.text
                        font.pointSize: Theme.pt(13.5)
                        font.family: "monospace"
                        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        selectByMouse: true
                        onTextEdited: form.state.address = text
                    }
                    PressStyle {
                        id: pasteButton
                        objectName: "pasteButton"
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: Text { text: "Paste"; font.pointSize: Theme.pt(13); font.weight: Font.Medium; color: Theme.text }
                        onClicked: form.state.paste(Ui.pasteText())
                    }
                }
            }
        }
        // The recipient's line keeps its height while the field is empty.
        Item {
            width: parent.width
            height: statusLine.implicitHeight + 8
            Row {
                id: statusLine
                objectName: "statusLine"
                y: 8
                width: parent.width
                spacing: 6
                opacity: form.state.hasStatus ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Motion.duration(0.25) } }
                readonly property color tint: form.tone === "red" ? Theme.red : form.tone === "green" ? Theme.green : form.tone === "amber" ? Theme.amber : Theme.muted
                Icon { visible: form.state.hasStatus; name: form.state.hasStatus ? form.state.statusSymbol : "info.circle"; size: 12; color: statusLine.tint; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "statusText"
                    width: parent.width - 18
                    text: form.state.hasStatus ? form.state.statusText : " "
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: statusLine.tint
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    SavedAddressList {
        width: parent.width
        state: form.state
        onToggleWhitelist: form.state.requestWhitelistOnly(!form.state.whitelistOnly)
    }

    Row {
        width: parent.width
        spacing: 10
        FormField {
            width: (parent.width - 10) * 0.6
            label: "Amount"
            trailing: form.state.availableText
            AmountTextField {
                objectName: "amountField"
                text: form.state.amount
                onEdited: (text) => form.state.amount = text
            }
        }
        FormField {
            width: (parent.width - 10) * 0.4
            label: "Asset"
            MenuField {
                objectName: "assetMenu"
                current: form.state.token
                currentLogo: form.state.token
                options: form.state.tokenOptions
                onPicked: (index) => form.state.token = form.state.tokenOptions[index]
            }
        }
    }

    WrapRow {
        width: parent.width
        spacing: 6
        Repeater {
            model: form.state.chips
            delegate: SelectChip {
                required property var modelData
                objectName: "chip" + modelData.label
                text: modelData.label
                on: modelData.on
                onClicked: form.state.tapChip(modelData.label)
            }
        }
    }

    MainnetLockedNote { visible: form.state.lineKind === "locked"; width: parent.width }
    Text {
        objectName: "amountLine"
        visible: form.state.lineKind === "shortfall" || form.state.lineKind === "error"
        width: parent.width
        text: form.state.lineText
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }

    foot: [
        WideButton {
            objectName: "reviewButton"
            Layout.fillWidth: true
            kind: "black"
            enabled: form.state.canReview
            text: form.state.busy ? "Simulating" : "Review"
            contentItem: Row {
                spacing: 6
                Item { width: Math.max(0, (parent.width - label.implicitWidth - (form.state.busy ? 20 : 0)) / 2); height: 1 }
                Spinner { visible: form.state.busy; color: label.color; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    text: form.state.busy ? "Simulating" : "Review"
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: form.state.canReview ? "white" : Theme.disabledText
                }
            }
            onClicked: form.state.review()
        }
    ]
}
