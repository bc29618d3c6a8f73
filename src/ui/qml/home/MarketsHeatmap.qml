import QtQuick
import Brisel

// The heatmap look: Bitcoin's big tile on the left half, Ethereum, Solana and Hyperliquid stacked
// on the right, each tinted by its move.
CardSurface {
    id: face
    property HomeMarketsFigures figures: null
    readonly property var coins: figures ? figures.coins : []

    implicitHeight: 196 + 18 + 12 + 12

    Row {
        id: block
        x: 12
        y: 18 + 12
        width: face.width - 24
        height: 196
        spacing: 6
        readonly property real half: (width - spacing) / 2
        readonly property real small: (height - 12) / 3
        MarketsHeatTile { objectName: "heatTile:BTC"; coin: face.coins[0] || ({}); big: true; width: block.half; height: block.height }
        Column {
            spacing: 6
            MarketsHeatTile { objectName: "heatTile:ETH"; coin: face.coins[1] || ({}); width: block.half; height: block.small }
            MarketsHeatTile { objectName: "heatTile:SOL"; coin: face.coins[2] || ({}); width: block.half; height: block.small }
            MarketsHeatTile { objectName: "heatTile:HYPE"; coin: face.coins[3] || ({}); width: block.half; height: block.small }
        }
    }
}
