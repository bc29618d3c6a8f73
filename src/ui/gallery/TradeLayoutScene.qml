import QtQuick
import Brisel

// The trade kit's layout blocks at the scene's width: a section with a trailing button over a
// wrapping flow of chips, the headline figures, the key/value grid, a list with hairlines and a
// summary box. The narrow scene shows the two-column arrangements.
Rectangle {
    color: Theme.bg
    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 40
        Column {
            id: column
            x: 24
            y: 12
            width: parent.width - 48
            spacing: 4
            TradeSection {
                width: parent.width
                title: "Markets"
                trailing: TradeSmallButton { text: "See all" }
                TradeFlow {
                    width: parent.width
                    spacing: 8
                    lineSpacing: 8
                    Repeater {
                        model: ["BTC", "ETH", "SOL", "HYPE", "XRP", "DOGE", "SUI", "TIA", "PEPE", "WIF", "PENGU", "ENA"]
                        delegate: TradeChip { required property string modelData; text: modelData; on: modelData === "SOL" }
                    }
                    Text {
                        text: "A caption that is wider than the whole flow is measured again at the flow's width, wraps there and sits alone on its own row, as this one does."
                        font.pointSize: Theme.pt(12)
                        color: Theme.hint
                        wrapMode: Text.Wrap
                    }
                }
            }
            TradeSection {
                width: parent.width
                title: "Overview"
                topSpace: 14
                TradeStats {
                    width: parent.width
                    items: [["Mark", "64,210.5", Theme.text], ["24h change", "+2.31%", Theme.green], ["Funding", "-0.0012%", Theme.red]]
                }
            }
            TradeSection {
                width: parent.width
                title: "Market details"
                topSpace: 14
                TradeKV {
                    width: parent.width
                    pairs: [["Open interest", "$1.2B"], ["Volume", "$3.4B"], ["Max leverage", "40x"], ["Oracle", "64,198.0"], ["Next funding", "in 42 minutes, paid hourly"]]
                    colors: ({ "Max leverage": Theme.amber })
                }
            }
            TradeSection {
                width: parent.width
                title: "Recent trades"
                topSpace: 14
                TradeRows {
                    width: parent.width
                    model: [["64,211.0", "0.012", true], ["64,209.5", "0.250", false], ["64,210.0", "1.004", true]]
                    row: Component {
                        Item {
                            height: 30
                            Text { anchors.verticalCenter: parent.verticalCenter; text: element[0]; color: element[2] ? Theme.green : Theme.red; font.pointSize: Theme.pt(13) }
                            Text { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: element[1]; color: Theme.text; font.pointSize: Theme.pt(13) }
                        }
                    }
                }
            }
            TradeSection {
                width: parent.width
                title: "Order"
                topSpace: 14
                TradeTx {
                    width: parent.width
                    lines: [["Side", "Long", Theme.green], ["Size", "0.05 BTC"], ["Entry", "≈ 64,210.5"], ["Fee", "$1.28"]]
                }
            }
            TradeTx { width: 200; lines: [] }
            TradeStats { width: parent.width; items: [] }
        }
    }
}
