import QtQuick
import Brisel

// One tile of the heatmap look: the coin's logo and symbol at the top, its price and change at the
// bottom, on green or red whose depth follows the size of the move (`coin.heat`), the text in the
// matching dark ink.
Rectangle {
    id: tile
    property var coin: ({})
    property bool big: false
    readonly property bool up: coin.up !== false
    readonly property color ink: up ? Qt.rgba(13 / 255, 58 / 255, 34 / 255, 1) : Qt.rgba(74 / 255, 18 / 255, 11 / 255, 1)
    readonly property color tint: up ? Theme.green : Theme.red

    radius: 14
    color: Qt.rgba(tint.r, tint.g, tint.b, coin.heat || 0.1)

    clip: true

    Row {
        id: header
        x: 10
        y: 10
        spacing: 6
        MarketLogo { key: tile.coin.logoKey || ""; name: tile.coin.symbol || ""; size: tile.big ? 22 : 16 }
        MarketText {
            anchors.verticalCenter: parent.verticalCenter
            text: tile.coin.symbol || ""
            size: 12.5
            font.weight: Font.DemiBold
            color: tile.ink
        }
    }
    // The figures sit at the bottom; in a tile too short for both, right under the header (never
    // over it), the bottom margin giving way first.
    Column {
        id: figures
        x: 10
        y: Math.max(header.y + header.height + 2, tile.height - 10 - height)
        width: tile.width - 20
        spacing: 2
        MarketText {
            width: parent.width
            text: tile.coin.price || ""
            size: tile.big ? 24 : 15
            shrink: 0.7
            font.weight: Font.DemiBold
            color: tile.ink
        }
        MarketText { text: tile.coin.change || ""; size: 11.5; font.weight: Font.DemiBold; color: tile.ink }
    }
}
