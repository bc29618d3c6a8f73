import QtQuick
import Brisel

// The catalogue sheet over a page, filled with further markets, and the row at a list's foot that
// opens it. The scene's `query` is typed into the search field (the empty state).
Rectangle {
    id: scene
    property AppRoot app: null
    property string query: ""
    color: Qt.rgba(0, 0, 0, 0.18)
    readonly property var markets: [
        { name: "Bitcoin", logo: "BTC", sub: "Hyperliquid perp, $3.41B volume", metric: "$97,120", logoKnown: false },
        { name: "Ethereum", logo: "ETH", sub: "Hyperliquid perp, $1.22B volume", metric: "$3,412.50", logoKnown: false },
        { name: "PEPE", logo: "kPEPE", sub: "Hyperliquid perp, $212M volume", metric: "$0.00001210", logoKnown: false },
        { name: "GOLD", logo: "GOLD", sub: "XYZ perp, $80.1M volume", metric: "$2,412.80", tag: "xyz", logoKnown: false },
        { name: "WIF", logo: "WIF", sub: "Hyperliquid perp, $64.0M volume", metric: "$2.14", logoKnown: false },
        { name: "SP500", logo: "SP500", sub: "XYZ perp, $41.7M volume", metric: "$5,902", logoKnown: false },
        { name: "Hyperliquid", logo: "hyperliquid", sub: "Hyperliquid perp, $39.0M volume", metric: "$24.80", logoKnown: true },
        { name: "FARTCOIN", logo: "FARTCOIN", sub: "Hyperliquid perp, $21.5M volume", metric: "$1.08", logoKnown: false },
        { name: "CL", logo: "CL", sub: "XYZ perp, $12.2M volume", metric: "$71.40", logoKnown: false },
        { name: "JP225", logo: "JP225", sub: "XYZ perp, $3.10M volume", logoKnown: false },
    ]
    Rectangle {
        x: 20
        y: 20
        width: 520
        height: 600
        radius: 14
        clip: true
        TradeExploreSheet {
            id: sheet
            anchors.fill: parent
            label: "markets"
            items: scene.markets
            model: scene.app ? scene.app.model : null
        }
    }
    Rectangle {
        x: 580
        y: 20
        width: 460
        height: 120
        radius: 14
        color: Theme.bg
        TradeExploreMore {
            x: 20
            width: parent.width - 40
            label: "markets"
            items: scene.markets
            app: scene.app
        }
    }
}
