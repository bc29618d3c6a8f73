import QtQuick
import Brisel

// The wallet's position in the selected token: how much is held and its value, the average cost
// and the profit or loss the app's own trades give, a frozen account's sentence, the payout choice
// and the sell buttons (all off while the account is frozen).
Rectangle {
    id: card
    // {amount, value, priced, average, result, tone, frozen, sellFor, toUSDC}
    property var card: ({})
    property bool sellUSDC: true
    signal sellPressed(int percent)
    signal sellForChosen(bool usdc)

    height: column.implicitHeight + 24
    radius: 12
    color: Theme.subtle
    border.width: 1
    border.color: Theme.border
    opacity: visible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: Motion.duration(0.25) } }

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8
        Item {
            width: column.width
            height: Math.max(title.implicitHeight, sellFor.implicitHeight)
            Text {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: "Your position"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Row {
                id: sellFor
                objectName: "sellFor"
                visible: card.card.sellFor === true
                anchors.right: parent.right
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Sell for"
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12)
                    color: Theme.hint
                }
                Segmented {
                    objectName: "sellWith"
                    options: [[true, "USDC"], [false, "SOL"]]
                    selection: card.sellUSDC
                    onSelectionChanged: if (selection !== card.sellUSDC) card.sellForChosen(selection)
                }
            }
        }
        Item {
            width: column.width
            height: Math.max(amount.implicitHeight, value.implicitHeight)
            Text {
                id: amount
                objectName: "heldAmount"
                text: card.card.amount || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(17)
                font.weight: Font.DemiBold
                color: Theme.text
                elide: Text.ElideRight
                width: Math.min(implicitWidth, column.width - value.implicitWidth - 8)
            }
            Text {
                id: value
                objectName: "heldValue"
                anchors.right: parent.right
                anchors.baseline: amount.baseline
                text: card.card.value || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: card.card.priced ? Theme.text : Theme.faint
            }
        }
        Item {
            width: column.width
            height: Math.max(average.implicitHeight, result.implicitHeight)
            Text {
                id: average
                objectName: "averageCost"
                visible: (card.card.average || "") !== ""
                text: card.card.average || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.muted
            }
            Text {
                id: result
                objectName: "costResult"
                anchors.right: parent.right
                anchors.baseline: average.baseline
                text: card.card.result || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(card.card.tone === "hint" ? 12 : 12.5)
                font.weight: card.card.tone === "hint" ? Font.Normal : Font.Medium
                color: card.card.tone === "green" ? Theme.green : card.card.tone === "red" ? Theme.red : Theme.hint
            }
        }
        Text {
            objectName: "frozenNote"
            visible: card.card.frozen === true
            width: column.width
            wrapMode: Text.WordWrap
            text: "The token's issuer froze this account, so it can't be sold."
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12)
            color: Theme.red
        }
        Row {
            spacing: 6
            enabled: card.card.frozen !== true
            Repeater {
                model: [["Sell 25%", 25], ["Sell 50%", 50], ["Sell max", 100]]
                TradeSmallButton {
                    required property var modelData
                    objectName: "sell" + modelData[1]
                    text: modelData[0]
                    kind: "plain"
                    buttonHeight: 28
                    onClicked: card.sellPressed(modelData[1])
                }
            }
        }
    }
}
