import QtQuick
import Brisel

// The exchange account's order ticket: the side, the coin and the amount, with the review's failure
// under them. Takes the values and says what the user picked.
Column {
    id: ticket
    property string side: "buy"
    property string asset
    property var coins: []
    property string amount
    property string amountLabel
    property string amountTrailing
    property string error
    signal sidePicked(string side)
    signal assetPicked(string asset)
    signal amountEdited(string text)
    spacing: 10

    SectionLabel { text: "Trade on Binance" }
    Segmented {
        objectName: "binanceSide"
        width: parent.width
        options: [["buy", "Buy"], ["sell", "Sell"]]
        // Chosen once the segments exist; from then on the taps choose.
        Component.onCompleted: selection = ticket.side
        onSelectionChanged: if (selection !== undefined && selection !== ticket.side) ticket.sidePicked(selection)
    }
    Row {
        width: parent.width
        spacing: 10
        FormField {
            width: (parent.width - 10) / 2
            label: "Coin"
            MenuField {
                objectName: "binanceCoin"
                current: ticket.asset
                currentLogo: ticket.asset.toLowerCase()
                options: ticket.coins
                onPicked: (index) => ticket.assetPicked(ticket.coins[index])
            }
        }
        FormField {
            width: (parent.width - 10) / 2
            label: ticket.amountLabel
            trailing: ticket.amountTrailing
            AmountTextField {
                objectName: "binanceAmount"
                text: ticket.amount
                onEdited: (text) => ticket.amountEdited(text)
            }
        }
    }
    Text {
        objectName: "binanceTicketError"
        visible: ticket.error.length > 0
        width: parent.width
        text: ticket.error
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }
}
