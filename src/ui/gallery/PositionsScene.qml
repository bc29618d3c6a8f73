import QtQuick
import Brisel

// The Trade page's Positions tab from plain values (as the tab's state gives them for an account),
// on the page background with the page's margins.
Rectangle {
    id: scene
    property AppRoot app: null
    property bool hasWallet: true
    property var summary: []
    property string explorerLink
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
    property var done: ({})
    color: Theme.bg

    TradePositionsBody {
        x: 28
        y: 24
        width: scene.width - 56
        hasWallet: scene.hasWallet
        summary: scene.summary
        explorerLink: scene.explorerLink
        empty: scene.empty
        emptyBlock: scene.emptyBlock
        noWalletBlock: scene.noWalletBlock
        statusText: scene.statusText
        positions: scene.positions
        orders: scene.orders
        ordersEmpty: scene.ordersEmpty
        noOrdersText: scene.noOrdersText
        cancelling: scene.cancelling
        error: scene.error
        done: scene.done
        reduceMotion: true
    }
}
