import QtQuick
import Brisel

// The market logo's five kinds of art at the list size and a larger one: brand marks named by the
// caller, the app's own coin pictures, the built-in tiles of commodities, indices and currencies
// (symbols and flags), network pictures (three coins and a token list's address, kept from an
// earlier run), and letter tiles (no candidates, or candidates that fail).
Rectangle {
    color: Theme.bg
    readonly property var rows: [
        { title: "Brand marks", logos: [["hyperliquid", "HYPE", ""], ["aave", "Aave", ""], ["usdc", "USDC", ""], ["jupiter", "JUP", ""]] },
        { title: "Own pictures", logos: [["", "BTC", ""], ["", "ETH", ""], ["", "kDOGE", ""], ["", "LTC", ""], ["", "ADA", ""], ["", "XMR", ""], ["", "LINK", ""]] },
        { title: "Tiles", logos: [["", "xyz:GOLD", ""], ["", "SILVER", ""], ["", "COPPER", ""], ["", "CL", ""], ["", "NATGAS", ""], ["", "CORN", ""],
                                  ["", "URANIUM", ""], ["", "VIX", ""], ["", "DXY", ""], ["", "SP500", ""], ["", "JP225", ""], ["", "EUR", ""],
                                  ["", "GBP", ""], ["", "KR200", ""], ["", "NIFTY", ""], ["", "IBOV", ""]] },
        { title: "Network", logos: [["", "kPEPE", ""], ["", "WIF", ""], ["", "kBONK", ""], ["", "Gallery Token", "https://tokens.gallery.test/logos/gallery-token.png"]] },
        { title: "Letters", logos: [["", "F", ""], ["", "ABCDEFGHIJK", ""], ["", "Apple Inc", ""], ["", "1000", ""], ["", "éclair", ""]] },
    ]
    Column {
        x: 24
        y: 20
        spacing: 14
        Repeater {
            model: parent.parent.rows
            delegate: Column {
                required property var modelData
                spacing: 6
                Text { text: modelData.title; font.pointSize: Theme.pt(12); font.weight: Font.Medium; color: Theme.muted }
                Row {
                    spacing: 12
                    Repeater {
                        model: modelData.logos
                        delegate: Column {
                            required property var modelData
                            spacing: 4
                            Row {
                                spacing: 6
                                MarketLogo { key: modelData[0]; name: modelData[1]; remote: modelData[2]; size: 30 }
                                MarketLogo { key: modelData[0]; name: modelData[1]; remote: modelData[2]; size: 44 }
                            }
                            Text { text: modelData[1]; font.pixelSize: 10; color: Theme.muted }
                        }
                    }
                }
            }
        }
    }
}
