import QtQuick
import Brisel

// The newest trades: price (green for a buy, red for a sell), size and time, or "No recent trades".
Column {
    id: list
    property var rows: []

    TradeBookHead { width: list.width; titles: ["Price", "Size", "Time"] }
    Repeater {
        model: list.rows
        Row {
            id: trade
            required property var modelData
            width: list.width
            leftPadding: 6
            rightPadding: 6
            topPadding: 3
            bottomPadding: 3
            readonly property real cell: (width - 12) / 3
            Text {
                width: trade.cell
                text: trade.modelData.price
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: trade.modelData.buy ? Theme.green : Theme.red
            }
            Text {
                width: trade.cell
                horizontalAlignment: Text.AlignRight
                text: trade.modelData.size
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.text
            }
            Text {
                width: trade.cell
                horizontalAlignment: Text.AlignRight
                text: trade.modelData.time
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.hint
            }
        }
    }
    MarketStatus {
        objectName: "noTrades"
        visible: list.rows.length === 0
        width: list.width
        kind: "empty"
        text: "No recent trades"
    }
}
