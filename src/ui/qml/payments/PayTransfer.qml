import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The Transfer tab: a one-off payment to an address, an ENS name or a saved payee (typed, pasted or
// picked from the payee chips), an amount and a token. Review never pays: it hands the transfer to
// the wallet's Send sheet. The form's meaning (the hint, the problem line, whether Review may go)
// comes from its PayTransferForm; nothing of it is saved.
Column {
    id: transfer
    property AppRoot app: null
    // The narrow layout: the token field is at most 130 wide.
    property bool compact: false
    readonly property alias form: form
    readonly property color hintColor: form.hintTone === "green" ? Theme.green
                                     : form.hintTone === "amber" ? Theme.amber
                                     : form.hintTone === "red" ? Theme.red : Theme.muted

    width: parent ? parent.width : implicitWidth
    spacing: 18

    PayTransferForm {
        id: form
        payments: transfer.app ? transfer.app.payments : null
        model: transfer.app ? transfer.app.model : null
        wallets: transfer.app ? transfer.app.wallets : null
    }

    PayField {
        label: "To"
        Column {
            width: parent.width
            spacing: 8
            PayInputBox {
                id: recipientBox
                objectName: "recipientBox"
                boxHeight: 44
                spacing: 10
                PayLogo {
                    objectName: "recipientLogo"
                    visible: opacity > 0
                    opacity: form.to.length > 0 ? 1 : 0
                    scale: form.to.length > 0 ? 1 : 0.00001
                    name: form.to
                    size: 24
                    Behavior on opacity { NumberAnimation { duration: Motion.duration(0.25); easing.type: Motion.easing(0.85) } }
                    Behavior on scale { NumberAnimation { duration: Motion.duration(0.25); easing.type: Motion.easing(0.85) } }
                }
                TextField {
                    id: recipient
                    objectName: "recipientField"
                    Layout.fillWidth: true
                    background: null
                    padding: 0
                    text: form.to
                    placeholderText: "Address, ENS or payee"
                    placeholderTextColor: Theme.faint
                    font.pixelSize: 14
                    color: Theme.text
                    selectByMouse: true
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    onTextEdited: form.to = text
                }
                PressStyle {
                    objectName: "clearButton"
                    visible: form.to.length > 0
                    Accessible.name: "Clear"
                    contentItem: Icon { name: "xmark.circle.fill"; size: 16; color: Theme.faint }
                    onClicked: form.clear()
                }
                PressStyle {
                    objectName: "pasteButton"
                    visible: form.to.length === 0
                    text: "Paste"
                    contentItem: Text {
                        text: "Paste"
                        font.pointSize: Theme.pt(12.5)
                        font.weight: Font.Medium
                        color: Theme.muted
                    }
                    onClicked: form.paste(Ui.clipboardText())
                }
                Rectangle {
                    // The focus ring over the box's own border.
                    parent: recipientBox
                    anchors.fill: parent
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: recipient.activeFocus ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.35) : "transparent"
                }
            }
            Row {
                objectName: "recipientHint"
                visible: opacity > 0
                opacity: form.hintText.length > 0 ? 1 : 0
                width: parent.width
                spacing: 5
                Behavior on opacity { NumberAnimation { duration: Motion.duration(0.25) } }
                Icon { name: form.hintSymbol; size: 13; color: transfer.hintColor; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "hintText"
                    width: Math.min(implicitWidth, parent.width - 18)
                    text: form.hintText
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12)
                    color: transfer.hintColor
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                }
            }
        }
    }

    PayeeChips {
        objectName: "payeeChips"
        visible: form.chips.count > 0
        width: parent.width
        chips: form.chips
        onChosen: (name) => form.choose(name)
    }

    Row {
        id: amountRow
        // The two fields share the row; the compact one keeps the token field at most 130 wide.
        readonly property real tokenWidth: transfer.compact ? Math.min(130, (width - 12) / 2) : (width - 12) / 2
        width: parent.width
        spacing: 12
        PayField {
            width: amountRow.width - 12 - amountRow.tokenWidth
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
                    font.pixelSize: 14
                    color: Theme.text
                    selectByMouse: true
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    onTextEdited: form.amount = text
                }
            }
        }
        PayField {
            objectName: "tokenField"
            width: amountRow.tokenWidth
            label: "Token"
            PayMenuField {
                options: form.tokens.map(symbol => [symbol, symbol])
                selection: form.token
                onSelected: (value) => form.token = value
            }
        }
    }

    Item {
        objectName: "problemLine"
        visible: opacity > 0
        opacity: form.problem.length > 0 ? 1 : 0
        width: parent.width
        height: problemRow.implicitHeight - 8
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.25) } }
        Row {
            id: problemRow
            y: -8
            width: parent.width
            spacing: 5
            Icon { name: "xmark.circle"; size: 13; color: Theme.red; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "problemText"
                width: parent.width - 18
                text: form.problem
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.red
                wrapMode: Text.Wrap
            }
        }
    }

    PayWideButton {
        objectName: "reviewButton"
        kind: "accent"
        text: "Review"
        enabled: form.canReview
        onClicked: form.review()
    }
}
