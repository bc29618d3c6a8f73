import QtQuick
import Brisel

// The terminal's book panel: "Order book" or "Trades" with the source line, above the ladder
// (asks, the mark-and-spread line, bids) or the newest trades; the loading or failed status until a
// two-sided book is on hand (`ready`), for both tabs.
Column {
    id: panel
    property string panel: "book"
    property bool ready: false
    property string bookState: "loading"
    property string source
    property string sym
    property var asks: []
    property var bids: []
    property string mark
    property string spread
    property var trades: []
    signal panelChosen(string panel)
    signal retry()

    spacing: 10
    Item {
        width: panel.width
        height: Math.max(tabs.implicitHeight, sourceText.implicitHeight)
        Segmented {
            id: tabs
            objectName: "bookTabs"
            anchors.verticalCenter: parent.verticalCenter
            options: [["book", "Order book"], ["trades", "Trades"]]
            selection: panel.panel
            onSelectionChanged: if (selection !== panel.panel) panel.panelChosen(selection)
        }
        MarketSource {
            id: sourceText
            objectName: "bookSource"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: panel.source
        }
    }
    Loader {
        objectName: "bookContent"
        width: panel.width
        property string identity: panel.panel
        onIdentityChanged: fade.restart()
        NumberAnimation on opacity { id: fade; from: 0; to: 1; duration: Motion.duration(0.2); running: false }
        sourceComponent: !panel.ready ? status : panel.panel === "book" ? ladder : trades
    }
    Component {
        id: status
        MarketStatus {
            objectName: "bookStatus"
            kind: panel.bookState === "failed" ? "failed" : "loading"
            text: kind === "failed" ? "Couldn't load the order book" : "Loading order book"
            retryable: true
            onRetry: panel.retry()
        }
    }
    Component {
        id: ladder
        TradeBookLadder {
            sym: panel.sym
            asks: panel.asks
            bids: panel.bids
            mark: panel.mark
            spread: panel.spread
        }
    }
    Component {
        id: trades
        TradeTradesList { rows: panel.trades }
    }
}
