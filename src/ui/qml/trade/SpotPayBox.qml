import QtQuick
import Brisel

// What the buy pays: the balance of the pay token, the typed amount with the pay-with control, the
// quick amounts and the amount in dollars.
Rectangle {
    id: pay
    property string available
    property string usd
    property bool payUSDC: true
    property string amtText
    signal amountEdited(string text)
    signal payChosen(bool usdc)
    signal quickChosen(real fraction)

    height: column.implicitHeight + 24
    radius: 12
    color: Theme.subtle

    Column {
        id: column
        x: 12
        y: 12
        width: pay.width - 24
        spacing: 6
        Item {
            width: column.width
            height: Math.max(youPay.implicitHeight, balance.implicitHeight)
            Text {
                id: youPay
                text: "You pay"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Text {
                id: balance
                objectName: "available"
                anchors.right: parent.right
                text: pay.available
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.hint
            }
        }
        Item {
            width: column.width
            height: 34
            TextInput {
                id: field
                objectName: "amountField"
                width: parent.width - payWith.width - 8
                height: 34
                verticalAlignment: TextInput.AlignVCenter
                text: pay.amtText
                font.pointSize: Theme.pt(24)
                font.weight: Font.DemiBold
                color: Theme.text
                clip: true
                selectByMouse: true
                onTextEdited: pay.amountEdited(text)
                Text {
                    visible: field.length === 0
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "0"
                    textFormat: Text.PlainText
                    font: field.font
                    color: Theme.faint
                }
            }
            Segmented {
                id: payWith
                objectName: "payWith"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                options: [[true, "USDC"], [false, "SOL"]]
                selection: pay.payUSDC
                onSelectionChanged: if (selection !== pay.payUSDC) pay.payChosen(selection)
            }
        }
        Item {
            width: column.width
            height: 28
            Row {
                spacing: 6
                Repeater {
                    model: [["25%", 0.25], ["50%", 0.5], ["Max", 1.0]]
                    TradeSmallButton {
                        required property var modelData
                        objectName: "quick" + modelData[0]
                        text: modelData[0]
                        kind: "plain"
                        buttonHeight: 28
                        onClicked: pay.quickChosen(modelData[1])
                    }
                }
            }
            Text {
                objectName: "usd"
                visible: pay.usd !== ""
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: pay.usd
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.hint
            }
        }
    }
}
