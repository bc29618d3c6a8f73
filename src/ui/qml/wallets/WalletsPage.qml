import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The Wallets page: the wallet picker in the toolbar, then no wallet, all wallets or one wallet,
// the one sheet slot of the wallet area and the removal confirmation. Requests from chat and other
// pages arrive as the app model's request word, which the page's state reads once. The sheets that
// are still to be built show plain placeholders naming what they will be.
Page {
    id: page
    property AppRoot app: null
    readonly property string route: "wallets"
    readonly property alias pageModel: pageState

    title: "Wallets"
    tabs: [[0, "Wallets"]]
    tab: 0

    WalletsPageModel {
        id: pageState
        model: page.app ? page.app.model : null
        wallets: page.app ? page.app.wallets : null
        // "fund-any": the add-funds sheet about to open starts on its any-chain stage.
        onFundAnyChainChanged: if (fundAnyChain && page.app) { page.app.funding.requestAnyChain(); fundAnyChain = false }
    }
    // "Add funds" opened over one wallet funds that wallet.
    Binding {
        target: page.app ? page.app.funding : null
        property: "shownWallet"
        value: pageState.selected === "all" ? "" : pageState.selected
        when: page.app !== null
    }
    ApprovalHost {
        id: approvals
        model: page.app ? page.app.model : null
        sheetOpen: pageState.sheetOpen
        onCloseSheets: pageState.closeSheets()
    }

    Component.onCompleted: {
        pageState.appeared()
        if (app) app.wallets.refresh()
    }

    trailing: Component {
        WalletPicker {
            objectName: "walletPicker"
            walletList: page.app ? page.app.wallets.walletList : null
            walletCount: page.app ? page.app.wallets.walletCount : 0
            total: page.app ? page.app.wallets.totalUSD : null
            totals: page.app ? page.app.wallets.walletTotals : ({})
            selected: pageState.selected
            onChosen: (id) => pageState.selected = id
            onRemoveAsked: (walletID) => pageState.askRemove(walletID)
            onAddAsked: (custody) => pageState.add(custody)
        }
    }
    body: Component {
        Item {
            id: content
            implicitHeight: overview.active ? overview.implicitHeight
                          : shown.active ? shown.implicitHeight : empty.implicitHeight
            onWidthChanged: pageState.width = width
            Component.onCompleted: pageState.width = width
            Loader {
                id: overview
                objectName: "allWallets"
                width: content.width
                active: pageState.content === "all"
                sourceComponent: AllWalletsView {
                    width: content.width
                    app: page.app
                    tab: pageState.allTab
                    wide: pageState.wide
                    onTabChosen: (tab) => pageState.allTab = tab
                    onPicked: (walletID) => pageState.pick(walletID)
                    onPhraseAsked: (walletID) => pageState.openPhrase(walletID)
                    onRemoveAsked: (walletID) => pageState.askRemove(walletID)
                    onReceiveAsked: (walletID) => pageState.openReceive(walletID)
                    onTransferAsked: (walletID) => pageState.openTransfer(walletID)
                    onSheetAsked: (word) => pageState.ask(word, "")
                    onTokenChosen: (chainID, groupID) => pageState.openToken("", chainID, groupID)
                    onActivityChosen: (itemID) => pageState.openActivity(itemID)
                }
            }
            // Built anew for each wallet, so every wallet's page starts on its own tab.
            Column {
                id: shown
                objectName: "oneWallet"
                width: content.width
                readonly property bool active: pageState.content === "one"
                Repeater {
                    model: shown.active ? [pageState.selected] : []
                    delegate: OneWalletView {
                        required property string modelData
                        objectName: "oneWalletView"
                        width: shown.width
                        app: page.app
                        walletID: modelData
                        wide: pageState.wide
                        onPhraseAsked: pageState.openPhrase(walletID)
                        onRemoveAsked: pageState.askRemove(walletID)
                        onSheetAsked: (word) => pageState.ask(word, walletID)
                        onTokenChosen: (chainID, groupID) => pageState.openToken(walletID, chainID, groupID)
                        onActivityChosen: (itemID) => pageState.openActivity(itemID)
                    }
                }
            }
            Loader {
                id: empty
                objectName: "noWallet"
                width: content.width
                active: pageState.content === "empty"
                sourceComponent: NoWalletView {
                    width: content.width
                    online: page.app ? page.app.network.online : true
                    logos: pageState.mainnetLogos
                    onCreateAsked: pageState.startWallet("create")
                    onImportAsked: pageState.startWallet("importPhrase")
                }
            }
        }
    }

    // The sheet slot: the sheet the state holds (the wallet's lifecycle sheets, send and transfer), and
    // a placeholder naming any other case. The wallet-password dialog asks above it.
    SheetPopup {
        id: sheet
        objectName: "walletSheet"
        focus: true  // the sheet's keys (Return, Escape) go to it
        visible: pageState.sheetOpen && page.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: pageState.dismissSheet()
        // The keyboard: after the window's own hand-back of it on a route change, which is queued
        // in the same turn as this when a request opens the page and its sheet together.
        // Not while the wallet-password dialog asks: the keyboard is the dialog's then.
        onOpened: Qt.callLater(() => Qt.callLater(() => {
            if (sheet && sheet.opened && !(page.app && page.app.passwords.open)) sheet.contentItem.forceActiveFocus()
        }))
        contentItem: Loader {
            objectName: "walletSheetContent"
            active: pageState.sheetOpen
            focus: true
            // Another sheet in the slot is centred afresh; from then on its top stays.
            onLoaded: if (sheet.opened) Qt.callLater(sheet.place)
            sourceComponent: pageState.sheetCase === "addWallet" ? addWalletSheet
                           : pageState.sheetCase === "phrase" ? phraseSheet
                           : pageState.sheetId === "send" ? sendSheet
                           : pageState.sheetId === "transfer" ? transferSheet
                           : pageState.sheetId === "receive" ? receiveSheet
                           : pageState.sheetId === "history" ? historySheet
                           : pageState.sheetActivity.length > 0 ? activitySheet
                           : pageState.sheetId.startsWith("token-") ? tokenSheet
                           : pageState.sheetId === "swap" || pageState.sheetId === "quote" || pageState.sheetId.startsWith("agent-") ? swapSheet
                           : placeholderSheet
        }
    }
    Component {
        id: addWalletSheet
        AddWalletSheet {
            objectName: "addWalletSheet"
            focus: true
            app: page.app
            start: pageState.sheetStart
            onDismiss: pageState.dismissSheet()
            onCreated: (walletID) => pageState.selected = walletID
        }
    }
    Component {
        id: phraseSheet
        RecoveryPhraseSheet {
            objectName: "recoveryPhraseSheet"
            focus: true
            app: page.app
            walletID: pageState.sheetWallet
            onDismiss: pageState.dismissSheet()
        }
    }
    Component {
        id: sendSheet
        SendSheet {
            app: page.app
            pageState: page.pageModel
            host: approvals
            onDismiss: pageState.dismissSheet()
        }
    }
    Component {
        id: swapSheet
        SwapSheet {
            app: page.app
            pageState: page.pageModel
            host: approvals
            onDismiss: pageState.dismissSheet()
        }
    }
    Component {
        id: transferSheet
        TransferSheet {
            app: page.app
            pageState: page.pageModel
            host: approvals
            onDismiss: pageState.dismissSheet()
        }
    }
    Component {
        id: receiveSheet
        ReceiveSheet {
            focus: true
            app: page.app
            title: pageState.selected === "all" ? "Deposit" : "Add funds"
            walletID: pageState.sheetWallet.length > 0 ? pageState.sheetWallet : pageState.currentWallet
            onDismiss: pageState.dismissSheet()
        }
    }
    Component {
        id: historySheet
        HistorySheet {
            focus: true
            app: page.app
            walletID: pageState.sheetWallet
            onDismiss: pageState.dismissSheet()
        }
    }
    Component {
        id: activitySheet
        ActivityDetailSheet {
            focus: true
            app: page.app
            itemID: pageState.sheetActivity
            onDismiss: pageState.dismissSheet()
        }
    }
    Component {
        id: tokenSheet
        TokenSheet {
            focus: true
            app: page.app
            pageState: page.pageModel
            onDismiss: pageState.dismissSheet()
        }
    }
    Component {
        id: placeholderSheet
        SheetChrome {
            width: 460
            focus: true
            title: pageState.sheetTitle
            app: page.app
            onDismiss: pageState.dismissSheet()
            Text {
                objectName: "sheetPlaceholder"
                width: 420
                text: "The " + pageState.sheetTitle + " sheet (" + pageState.sheetId + ") is still to be built."
                wrapMode: Text.Wrap
                font.pointSize: Theme.pt(13)
                color: Theme.muted
            }
        }
    }

    // The removal confirmation of the wallet the page is removing; any button closes it.
    Popup {
        id: removal
        objectName: "removeWallet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 0
        visible: pageState.removing.length > 0 && page.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: pageState.cancelRemove()
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: RemoveWalletDialog {
            objectName: "removeDialog"
            app: page.app
            walletID: pageState.removing
            onClosed: pageState.cancelRemove()
        }
    }
}
