import QtQuick
import Brisel

// The Explore tab: the DeFi pools, the funding-carry list, the vault explainer and the catalogue of
// further opportunities, from the top. Questions go to the assistant as the user's chat messages.
Column {
    id: tab
    property AppRoot app: null
    property bool compact: false
    spacing: 0

    EarnDeFi {
        objectName: "earnDeFi"
        width: tab.width
        app: tab.app
    }
    TradeSection {
        width: tab.width
        title: "Funding carry"
        topSpace: 36
        EarnArbitrage {
            objectName: "earnCarry"
            width: tab.width
            perps: tab.app ? tab.app.market.perps : ({})
            perpState: tab.app ? tab.app.market.perpState : "loading"
            compact: tab.compact
            onAsked: (question) => { if (tab.app) tab.app.earn.ask(question) }
            onPolled: if (tab.app) tab.app.market.refreshPerps()
            onRetried: if (tab.app) tab.app.market.refreshPerps()
        }
    }
    TradeSection {
        width: tab.width
        title: "Explain a vault"
        topSpace: 36
        EarnReverse {
            objectName: "earnVault"
            width: tab.width
            onAsked: (question) => { if (tab.app) tab.app.earn.ask(question) }
        }
    }
    TradeExploreMore {
        objectName: "moreOpportunities"
        width: tab.width
        label: "opportunities"
        items: tab.app ? tab.app.earn.catalog : []
        app: tab.app
    }
}
