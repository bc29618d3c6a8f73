import QtQuick
import Brisel

// The Trade route: the markets area or the positions section under two tabs, and the page's
// approval host (the positions section carries its own). The page starts on Markets, or on the tab
// another page asked for when it comes into view.
Page {
    id: page
    property AppRoot app: null
    readonly property string route: "trade"
    readonly property TradeViewModel trade: app ? app.tradePage : null

    title: "Trade"
    tabs: [["markets", "Markets"], ["positions", "Positions"]]
    // The page's tab row writes `tab` itself, so the page keeps the state's tab by hand: it takes
    // the state's once the request is read, and tells the state of every change.
    tab: "markets"
    onTabChanged: if (trade) trade.tab = tab
    Component.onCompleted: if (trade) { trade.appeared(); if (tab !== trade.tab) tab = trade.tab }

    // The page's one way to approval: the terminal's reviewed orders go through it.
    ApprovalHost {
        id: approvals
        objectName: "tradeApprovals"
        model: page.app ? page.app.model : null
    }

    body: Component {
        Loader {
            objectName: "tradeTab"
            width: parent ? parent.width : 0
            sourceComponent: page.tab === "markets" ? markets : positions
        }
    }
    Component {
        id: markets
        TradeMarkets {
            objectName: "tradeMarkets"
            app: page.app
            host: approvals
        }
    }
    Component {
        id: positions
        TradePositions {
            objectName: "tradePositions"
            app: page.app
            canOpenMarkets: true
            onOpenMarkets: page.tab = "markets"
        }
    }
}
