import QtQuick
import Brisel

// The market status row of each kind, with and without a retry; the source caption; the spark
// badge at two sizes.
Rectangle {
    color: Theme.bg
    Column {
        x: 28
        y: 16
        width: parent.width - 56
        MarketStatus { width: parent.width; kind: "loading"; text: "Loading candles…"; retryable: true }
        MarketStatus { width: parent.width; kind: "loading"; text: "Loading the order book…" }
        MarketStatus { width: parent.width; kind: "failed"; text: "Couldn't reach Hyperliquid." }
        MarketStatus { width: parent.width; kind: "failed"; text: "Couldn't reach Hyperliquid."; retryable: true }
        MarketStatus { width: parent.width; kind: "empty"; text: "No open positions."; retryable: true }
        MarketStatus { width: parent.width; kind: "empty"; text: "" }
        MarketSource { text: "Hyperliquid · updated 2 min ago" }
        Item { width: 1; height: 16 }
        Row {
            spacing: 16
            TradeSpark { size: 24 }
            TradeSpark { size: 36 }
            Text { text: "Ask about BTC"; font.pointSize: Theme.pt(13); color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
