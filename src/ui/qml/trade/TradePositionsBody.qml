import QtQuick
import Brisel

// The positions tab from plain values: without a wallet only the block that offers one; otherwise
// the account summary, the Hyperliquid positions (the result banner, the block or status shown while
// there are none, the rows), the open orders with their cancel controls, the sentence of a failed
// cancel, and the Solana tokens section, whose content `solanaSection` builds.
Column {
    id: body
    property bool hasWallet: false
    property var summary: []
    property string explorerLink
    // "" (rows), "loading", "failed", "nothing" or "noPositions"; the block and status text for it.
    property string empty: "loading"
    property var emptyBlock: ({})
    property var noWalletBlock: ({})
    property string statusText
    property var positions: []
    property var orders: []
    property bool ordersEmpty: false
    property string noOrdersText
    property var cancelling: []
    property string error
    // {id, title, note}, empty for none.
    property var done: ({})
    property bool reduceMotion: false
    property Component solanaSection: null

    signal createWalletAsked()
    signal depositAsked()
    signal marketsAsked()
    signal explorerAsked()
    signal retryAsked()
    signal positionAsked(string coin)
    signal cancelAsked(var oid)
    signal doneFinished(string id)

    function act(action) { if (action === "create") createWalletAsked(); else if (action === "deposit") depositAsked(); else if (action === "markets") marketsAsked() }

    spacing: 0

    TradeEmpty {
        objectName: "noWallet"
        visible: !body.hasWallet
        width: body.width
        icon: body.noWalletBlock.icon || ""
        title: body.noWalletBlock.title || ""
        note: body.noWalletBlock.note || ""
        actionTitle: body.noWalletBlock.actionTitle || ""
        onActivated: body.act(body.noWalletBlock.action)
    }
    TradePositionsSummary {
        objectName: "positionsSummary"
        visible: body.hasWallet
        width: body.width
        items: body.summary
        explorerLink: body.explorerLink
        onDepositAsked: body.depositAsked()
        onExplorerAsked: body.explorerAsked()
    }
    TradeSection {
        objectName: "positionsSection"
        visible: body.hasWallet
        width: body.width
        title: "Hyperliquid positions"
        topSpace: 36
        TradePositionsBanner {
            width: body.width
            done: body.done
            reduceMotion: body.reduceMotion
            onFinish: (id) => body.doneFinished(id)
        }
        MarketStatus {
            objectName: "positionsStatus"
            visible: body.empty === "loading" || body.empty === "failed"
            width: body.width
            kind: body.empty === "failed" ? "failed" : "loading"
            text: body.statusText
            retryable: true
            onRetry: body.retryAsked()
        }
        TradeEmpty {
            objectName: "positionsEmpty"
            visible: body.empty === "nothing" || body.empty === "noPositions"
            width: body.width
            icon: body.emptyBlock.icon || ""
            title: body.emptyBlock.title || ""
            note: body.emptyBlock.note || ""
            actionTitle: body.emptyBlock.actionTitle || ""
            onActivated: body.act(body.emptyBlock.action)
        }
        TradeRows {
            objectName: "positionRows"
            width: body.width
            model: body.positions
            row: Component {
                TradeRowButton {
                    objectName: "positionRow:" + (element ? element.coin : "")
                    Accessible.description: "Opens the position"
                    contentItem: TradePositionRow { position: element || ({}) }
                    onClicked: if (element) body.positionAsked(element.coin)
                }
            }
        }
    }
    TradeSection {
        objectName: "ordersSection"
        visible: body.hasWallet
        width: body.width
        title: "Open orders"
        topSpace: 36
        MarketStatus {
            objectName: "noOrders"
            visible: body.ordersEmpty
            width: body.width
            kind: "empty"
            text: body.noOrdersText
        }
        TradeRows {
            objectName: "orderRows"
            width: body.width
            model: body.orders
            row: Component {
                PerpOrderRow {
                    objectName: "orderRow:" + (element ? element.oid : "")
                    order: element || ({})
                    showLogo: true
                    cancelling: element ? body.cancelling.indexOf(element.oid) >= 0 : false
                    onCancelAsked: if (element) body.cancelAsked(element.oid)
                }
            }
        }
    }
    Text {
        objectName: "cancelError"
        visible: body.hasWallet && text.length > 0
        width: body.width
        topPadding: 10
        text: body.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
    TradeSection {
        objectName: "solanaSection"
        visible: body.hasWallet
        width: body.width
        title: "Solana tokens"
        topSpace: 36
        // The wallet's Solana token holdings go here: the tab hands their section in as
        // `solanaSection`; without one the slot stays empty.
        Loader {
            objectName: "solanaTokensSlot"
            width: body.width
            sourceComponent: body.solanaSection
        }
    }
}
