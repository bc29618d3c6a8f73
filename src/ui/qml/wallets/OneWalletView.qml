import QtQuick
import Brisel

// One wallet's own page: the backup banner while its words aren't backed up, the balance card with
// the wallet's copyable addresses beside (when `wide`) or above its networks card, the VESK account
// card, the slot of the swaps in progress, the manage row, and the four tabs with the chosen one's
// content. The page comes on screen on the tab another page asked for. Every sheet and the removal go
// to the Wallets page through the signals.
Column {
    id: view
    // The app, whose wallet this shows.
    property AppRoot app: null
    property string walletID: ""
    property bool wide: false
    readonly property OneWalletState walletState: app ? app.oneWallet(view) : null
    readonly property alias tabContent: content
    signal phraseAsked()
    signal removeAsked()
    signal sheetAsked(string word)
    signal tokenChosen(string chainID, string groupID)
    signal activityChosen(string itemID)

    Binding { target: view.walletState; property: "walletID"; value: view.walletID; when: view.walletState !== null }
    Component.onCompleted: if (walletState) walletState.appeared()

    PressStyle {
        id: banner
        objectName: "backupBanner"
        visible: view.walletState !== null && view.walletState.found && !view.walletState.backedUp
        width: view.width
        pressedScale: 1
        padding: 12
        onClicked: view.phraseAsked()
        background: Rectangle { radius: 12; color: Qt.rgba(Theme.amber.r, Theme.amber.g, Theme.amber.b, 0.10) }
        contentItem: Row {
            spacing: 7
            Icon { name: "exclamationmark.triangle.fill"; size: 13; color: Theme.amber; anchors.verticalCenter: parent.verticalCenter }
            Text {
                width: banner.width - 24 - 20
                anchors.verticalCenter: parent.verticalCenter
                text: view.walletState ? view.walletState.bannerText : ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13)
                font.weight: Font.Medium
                color: Theme.amber
                wrapMode: Text.Wrap
            }
        }
    }
    Item { visible: banner.visible; width: 1; height: 14 }

    // The balance and networks cards: side by side with their tops aligned when wide, else stacked.
    Item {
        id: header
        objectName: "headerCards"
        width: view.width
        readonly property real half: (width - 14) / 2
        height: view.wide ? Math.max(balance.implicitHeight, networks.implicitHeight)
                          : balance.implicitHeight + 14 + networks.implicitHeight
        BalanceCard {
            id: balance
            objectName: "walletBalance"
            app: view.app
            walletID: view.walletID
            label: view.walletState ? view.walletState.label : ""
            width: view.wide ? header.half : header.width
            onAsked: (word) => view.sheetAsked(word)
            Column {
                width: parent ? parent.width : 0
                topPadding: 4
                spacing: 4
                Repeater {
                    model: view.walletState ? view.walletState.addressLines : []
                    delegate: WalletAddressLine {
                        required property var modelData
                        objectName: "addressLine-" + modelData.name
                        name: modelData.name
                        address: modelData.address
                        shown: modelData.shown
                        help: modelData.help
                        logos: modelData.logos
                        onClicked: {
                            Ui.copyText(address)
                            if (view.app) view.app.toasts.show(view.walletState.copiedToast(name))
                        }
                    }
                }
            }
        }
        NetworksCard {
            id: networks
            objectName: "walletNetworks"
            app: view.app
            walletID: view.walletID
            x: view.wide ? header.half + 14 : 0
            y: view.wide ? 0 : balance.implicitHeight + 14
            width: view.wide ? header.half : header.width
        }
    }

    Item { width: 1; height: 14 }
    VeskAccountCard {
        objectName: "veskCard"
        width: view.width
        app: view.app
        walletID: view.walletID
        onFundsAsked: view.sheetAsked("receive")
    }
    // The swaps in progress (nothing while there are none).
    Item {
        objectName: "activeSwapsSlot"
        width: view.width
        height: activeSwaps.visible ? activeSwaps.height + 14 : 0
        IntentsActiveList { id: activeSwaps; objectName: "activeSwaps"; y: 14; width: parent.width; app: view.app }
    }

    Item { width: 1; height: 14 }
    Row {
        objectName: "manageRow"
        spacing: 8
        OutlineButton {
            objectName: "phraseButton"
            text: view.walletState ? view.walletState.phraseTitle : ""
            onClicked: view.phraseAsked()
        }
        DangerOutlineButton {
            objectName: "manageRemove"
            symbol: "trash"
            text: "Remove"
            onClicked: view.removeAsked()
        }
    }

    Item { width: 1; height: 20 }
    PageTabs {
        id: strip
        objectName: "walletTabs"
        width: view.width
        tabs: view.walletState ? view.walletState.tabs : []
        selection: view.walletState ? view.walletState.tab : "tokens"
        onSelectionChanged: if (view.walletState && selection !== view.walletState.tab) view.walletState.tab = selection
        Binding { target: strip; property: "selection"; value: view.walletState ? view.walletState.tab : "tokens" }
    }
    Item { width: 1; height: 14 }

    // A fresh content for every tab, so its filters start over; it fades in.
    Loader {
        id: content
        objectName: "walletContent"
        width: view.width
        readonly property string shown: view.walletState ? view.walletState.tab : "tokens"
        sourceComponent: shown === "tokens" ? tokensTab
                       : shown === "gas" ? gasTab
                       : shown === "security" ? securityTab
                       : activityTab
        onLoaded: { item.opacity = 0; fade.restart() }
        NumberAnimation { id: fade; target: content.item; property: "opacity"; to: 1; duration: Motion.duration(0.22); easing.type: Motion.easing(1.0) }
    }
    Component {
        id: tokensTab
        TokensList {
            objectName: "tokensTab"
            app: view.app
            walletID: view.walletID
            onTokenChosen: (chainID, groupID) => view.tokenChosen(chainID, groupID)
        }
    }
    Component { id: gasTab; GasList { objectName: "gasTab"; app: view.app; walletID: view.walletID } }
    Component {
        id: activityTab
        ActivityList {
            objectName: "activityTab"
            app: view.app
            walletID: view.walletID
            onOpen: (itemID) => view.activityChosen(itemID)
        }
    }
    Component {
        id: securityTab
        OneWalletSecurity {
            objectName: "securityTab"
            app: view.app
            lines: view.walletState ? view.walletState.securityLines : []
            removeTitle: view.walletState ? view.walletState.removeFromDevice : ""
            note: view.walletState ? view.walletState.securityNote : ""
            onPhraseAsked: view.phraseAsked()
            onRemoveAsked: view.removeAsked()
        }
    }
}
