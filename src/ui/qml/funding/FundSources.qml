import QtQuick
import Brisel

// The source list of the add-funds sheet: what is on Hyperliquid now (its goal only), the wallet's
// holdings that can fund the goal, then an exchange or another wallet and any other chain.
Column {
    id: list
    property var sources: []
    property string label
    property string hyperliquidNow
    // The unfinished Hyperliquid deposit's row: its form ("card", "note" or "") and the card's text.
    property string unfinishedForm
    property string unfinishedText
    signal picked(int index)
    signal finishUnfinished()
    signal exchange()
    signal anyChain()
    spacing: 14

    DetailLines {
        visible: list.hyperliquidNow.length > 0
        width: list.width
        lines: [["On Hyperliquid now", list.hyperliquidNow]]
    }
    FundUnfinished {
        objectName: "unfinishedRow"
        visible: list.unfinishedForm.length > 0
        width: list.width
        form: list.unfinishedForm
        text: list.unfinishedText
        onFinish: list.finishUnfinished()
    }
    SectionLabel {
        visible: list.sources.length > 0
        text: "From your wallet"
    }
    Column {
        visible: list.sources.length > 0
        width: list.width
        Repeater {
            model: list.sources
            delegate: FundSourceRow {
                required property var modelData
                required property int index
                objectName: "source-" + modelData.id
                width: list.width
                source: modelData
                onClicked: list.picked(index)
            }
        }
    }
    SectionLabel {
        objectName: "sourcesLabel"
        text: list.label
    }
    FundCard {
        objectName: "exchangeRow"
        width: list.width
        symbol: "qrcode"
        title: "From an exchange or another wallet"
        detail: "Show my address and QR code"
        onClicked: list.exchange()
    }
    FundCard {
        objectName: "anyChainRow"
        width: list.width
        logo: "vesk"
        title: "From any chain, via VESK Intents"
        detail: "BTC, ETH, SOL, USDT on Tron and 200 more"
        onClicked: list.anyChain()
    }
}
