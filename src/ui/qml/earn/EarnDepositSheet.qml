import QtQuick
import QtQuick.Layouts
import Brisel

// The deposit sheet of one Aave pool: the wallet it comes from (with two wallets or more), the
// amount with its share chips, what the balance allows, what the deposit means, and Review (which
// checks the pool on chain and raises the approval) or, without any of the token, Add <symbol>.
SheetChrome {
    id: sheet
    objectName: "earnDepositSheet"
    property ApprovalHost host: null
    readonly property alias state: deposit

    width: 460
    title: deposit.title
    subtitle: deposit.subtitle

    EarnDepositState {
        id: deposit
        objectName: "earnDepositState"
        earn: sheet.app ? sheet.app.earn : null
        wallets: sheet.app ? sheet.app.wallets : null
        host: sheet.host
        model: sheet.app ? sheet.app.model : null
    }

    Column {
        width: 420
        spacing: 14
        FormField {
            objectName: "fromField"
            visible: deposit.showFrom
            width: parent.width
            label: "From"
            MenuField {
                readonly property var chosen: deposit.walletOptions.find(o => o.value === deposit.walletID)
                current: chosen ? chosen.title : deposit.walletID
                currentSymbol: chosen ? "key.horizontal" : ""
                options: deposit.walletOptions.map(o => o.title)
                onPicked: (index) => deposit.walletID = deposit.walletOptions[index].value
            }
        }
        FormField {
            width: parent.width
            label: "Amount"
            trailing: deposit.heldText
            Column {
                width: parent.width
                spacing: 6
                AmountTextField {
                    objectName: "amountField"
                    text: deposit.amount
                    onEdited: (text) => deposit.amount = text
                }
                WrapRow {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: deposit.chips
                        delegate: SelectChip {
                            required property var modelData
                            objectName: "chip" + modelData.label
                            text: modelData.label
                            on: modelData.on
                            onClicked: deposit.chip(modelData.label)
                        }
                    }
                }
            }
        }
        Text {
            objectName: "overNote"
            visible: deposit.overNote.length > 0
            width: parent.width
            text: deposit.overNote
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.red
        }
        NoteBox {
            objectName: "emptyNote"
            visible: deposit.emptyNote.length > 0
            width: parent.width
            symbol: "arrow.down.to.line"
            text: deposit.emptyNote
        }
        NoteBox {
            width: parent.width
            symbol: "info.circle"
            text: deposit.explainer
        }
        NoteBox {
            visible: deposit.rewardsNote.length > 0
            width: parent.width
            symbol: "gift"
            text: deposit.rewardsNote
        }
        Text {
            objectName: "depositError"
            visible: deposit.error.length > 0
            width: parent.width
            text: deposit.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(12.5)
            color: Theme.red
        }
    }

    foot: [
        WideButton {
            objectName: "reviewButton"
            // A balance not read yet offers no Add: it may well be there.
            visible: deposit.holds || !deposit.heldKnown
            Layout.fillWidth: true
            kind: "black"
            enabled: deposit.canReview
            text: deposit.busy ? "Checking" : "Review"
            contentItem: Row {
                spacing: 6
                Item { width: Math.max(0, (parent.width - label.implicitWidth - (deposit.busy ? 20 : 0)) / 2); height: 1 }
                Spinner { visible: deposit.busy; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    text: deposit.busy ? "Checking" : "Review"
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: deposit.canReview ? "white" : Theme.disabledText
                }
            }
            onClicked: deposit.review()
        },
        WideButton {
            objectName: "addButton"
            visible: deposit.heldKnown && !deposit.holds
            Layout.fillWidth: true
            kind: "black"
            text: deposit.addTitle
            onClicked: deposit.addFunds()
        }
    ]
}
