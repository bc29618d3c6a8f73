import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The Trade page's Positions tab: the Hyperliquid account of the wallet that trades there, kept fresh
// while the tab shows, its positions (a row opens the position's sheet) and orders (each with its
// cancel), and the Solana tokens. The tab asks for approvals through a host of its own: a close
// asked for in the sheet first closes the sheet, and the review opens once it has gone. Built afresh
// each time the tab shows, with nothing open.
Item {
    id: tab
    property AppRoot app: null
    // The page can switch to Markets: "Go to Markets" shows, and asks openMarkets().
    property bool canOpenMarkets: false
    readonly property alias positionsState: positions
    readonly property alias approvals: approvals
    signal openMarkets()

    implicitHeight: body.implicitHeight

    TradePositionsState {
        id: positions
        terminal: tab.app ? tab.app.tradePage.terminal : null
        canOpenMarkets: tab.canOpenMarkets
        active: tab.visible
        windowShown: tab.Window.window ? tab.Window.window.visibility !== Window.Minimized
                                         && tab.Window.window.visibility !== Window.Hidden : true
    }
    ApprovalHost {
        id: approvals
        objectName: "positionsApprovals"
        model: tab.app ? tab.app.model : null
        sheetOpen: positions.sheetOpen
        onCloseSheets: positions.closeSheet()
    }

    TradePositionsBody {
        id: body
        width: tab.width
        hasWallet: positions.hasWallet
        summary: positions.summary
        explorerLink: positions.explorerLink
        empty: positions.empty
        emptyBlock: positions.emptyBlock
        noWalletBlock: positions.noWalletBlock
        statusText: positions.statusText
        positions: positions.positions
        orders: positions.orders
        ordersEmpty: positions.ordersEmpty
        noOrdersText: positions.noOrdersText
        cancelling: positions.cancelling
        error: positions.error
        done: positions.done
        reduceMotion: tab.app ? tab.app.tradePage.reduceMotion : false
        solanaSection: Component {
            SpotHoldingsSection { app: tab.app }
        }
        onCreateWalletAsked: if (tab.app) tab.app.tradePage.createWallet()
        onDepositAsked: if (tab.app) tab.app.tradePage.deposit()
        onMarketsAsked: tab.openMarkets()
        onExplorerAsked: Ui.openInBrowser(positions.explorerLink)
        onRetryAsked: positions.retry()
        onPositionAsked: (coin) => positions.openSheet(coin)
        onCancelAsked: (oid) => positions.cancel(oid)
        onDoneFinished: (id) => positions.clearDone(id)
    }

    // The open position's sheet. A sheet that closes stays built out of sight until the next one
    // opens, so a close it started still hands its result to the banner.
    Popup {
        id: sheet
        objectName: "positionSheetPopup"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 0
        visible: positions.sheetOpen && tab.visible && tab.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: positions.closeSheet()
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: Loader {
            id: sheetContent
            objectName: "positionSheetContent"
            property string coin
            property int identity: positions.openings
            onIdentityChanged: { coin = positions.open; active = false; active = identity > 0 }
            active: false
            focus: true
            sourceComponent: PerpPositionSheet {
                objectName: "positionSheet"
                height: Math.min(implicitHeight, (sheet.parent ? sheet.parent.height : implicitHeight + 48) - 48)
                app: tab.app
                host: approvals
                coin: sheetContent.coin
                reduceMotion: tab.app ? tab.app.tradePage.reduceMotion : false
                onDone: (title, note) => positions.showDone(title, note)
                onDismiss: positions.closeSheet()
            }
        }
    }
}
