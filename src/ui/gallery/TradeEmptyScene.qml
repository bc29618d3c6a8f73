import QtQuick
import Brisel

// The empty block with a button and without one, the second with a note long enough to wrap.
Rectangle {
    color: Theme.bg
    Column {
        x: 24
        y: 20
        width: parent.width - 48
        spacing: 20
        TradeEmpty {
            width: parent.width
            icon: "wallet.bifold"
            title: "No wallet yet"
            note: "Create a wallet to trade on Hyperliquid. Keys stay on this computer."
            actionTitle: "Create a wallet"
        }
        TradeEmpty {
            width: parent.width
            icon: "chart.bar.xaxis"
            title: "No open positions"
            note: "Positions you open on Hyperliquid show here with their size, entry price, liquidation price and profit or loss."
        }
    }
}
