import QtQuick
import Brisel

// Every wallet at once: the balance card and the allocation card (side by side when `wide`), the
// wallets with their menus, the tab strip (tokens, gas, activity) and the chosen tab's content. The
// tab belongs to the page (`tab`, set back through `tabChosen`); `dapps` and `accounts` show only
// when a request asks for them. Every action goes to the page through the signals.
Column {
    id: overview
    // The app, whose wallets the overview shows.
    property AppRoot app: null
    property string tab: "tokens"
    property bool wide: false
    readonly property alias overviewState: overviewState
    readonly property alias content: content
    signal picked(string walletID)
    signal phraseAsked(string walletID)
    signal removeAsked(string walletID)
    signal receiveAsked(string walletID)
    signal transferAsked(string walletID)
    signal sheetAsked(string word)
    signal tabChosen(string tab)
    signal tokenChosen(string chainID, string groupID)
    signal activityChosen(string itemID)

    AllWalletsState {
        id: overviewState
        wallets: overview.app ? overview.app.wallets : null
    }

    // The top cards, in a row when wide (both as tall as the taller), else stacked.
    Item {
        id: top
        objectName: "topCards"
        width: overview.width
        readonly property real half: (width - 14) / 2
        readonly property real tallest: Math.max(balance.implicitHeight, allocation.implicitHeight)
        height: overview.wide ? tallest : balance.implicitHeight + 14 + allocation.implicitHeight
        BalanceCard {
            id: balance
            objectName: "overviewBalance"
            app: overview.app
            label: overviewState.label
            width: overview.wide ? top.half : top.width
            height: overview.wide ? top.tallest : implicitHeight
            onAsked: (word) => overview.sheetAsked(word)
        }
        AllocationCard {
            id: allocation
            objectName: "overviewAllocation"
            app: overview.app
            x: overview.wide ? top.half + 14 : 0
            y: overview.wide ? 0 : balance.height + 14
            width: overview.wide ? top.half : top.width
            height: overview.wide ? top.tallest : implicitHeight
        }
    }

    Column {
        width: overview.width
        topPadding: 22
        Text {
            bottomPadding: 4
            text: qsTr("Your wallets")
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Repeater {
            model: overviewState.rows
            delegate: WalletRow {
                objectName: "walletRow"
                width: overview.width
                onPicked: (id) => overview.picked(id)
                onPhraseAsked: (id) => overview.phraseAsked(id)
                onRemoveAsked: (id) => overview.removeAsked(id)
                onReceiveAsked: (id) => overview.receiveAsked(id)
                onTransferAsked: (id) => overview.transferAsked(id)
            }
        }
    }

    Item { width: 1; height: 22 }
    PageTabs {
        id: strip
        objectName: "overviewTabs"
        width: overview.width
        tabs: [["tokens", "Tokens"], ["gas", "Gas"], ["activity", "Activity"]]
        selection: overview.tab
        onSelectionChanged: if (selection !== overview.tab) overview.tabChosen(selection)
        Binding { target: strip; property: "selection"; value: overview.tab }
    }
    Item { width: 1; height: 14 }

    // A fresh list for every tab, so its filters start over; it fades in.
    Loader {
        id: content
        objectName: "overviewContent"
        width: overview.width
        readonly property string shown: overview.tab
        sourceComponent: shown === "gas" ? gasTab
                       : shown === "activity" ? activityTab
                       : shown === "dapps" ? dappsTab
                       : shown === "accounts" ? accountsTab
                       : tokensTab
        onLoaded: { item.opacity = 0; fade.restart() }
        NumberAnimation { id: fade; target: content.item; property: "opacity"; to: 1; duration: Motion.duration(0.22); easing.type: Motion.easing(1.0) }
    }
    Component {
        id: tokensTab
        TokensList {
            objectName: "tokensTab"
            app: overview.app
            onTokenChosen: (chainID, groupID) => overview.tokenChosen(chainID, groupID)
        }
    }
    Component { id: gasTab; GasList { objectName: "gasTab"; app: overview.app } }
    Component {
        id: activityTab
        ActivityList {
            objectName: "activityTab"
            app: overview.app
            onOpen: (itemID) => overview.activityChosen(itemID)
        }
    }
    Component { id: dappsTab; DAppsList { objectName: "dappsTab" } }
    Component { id: accountsTab; AccountsList { objectName: "accountsTab" } }
}
