import QtQuick
import QtQuick.Templates as T
import QtTest
import Brisel

// The all-wallets overview on the Wallets page: a new tab builds fresh lists (a chosen network
// starts over), the wallet menu's phrase entry follows the backup flag and each entry asks the page,
// every balance-card button asks for its sheet for all wallets, and the request words of the two
// placeholder tabs show them although the strip has no entry for them.
TestCase {
    id: test
    name: "WalletsOverview"
    when: windowShown
    width: 1100
    height: 900
    visible: true

    Component {
        id: pageView
        Item {
            property alias page: page
            property var appRoot
            width: 1100
            height: 900
            WalletsPage { id: page; anchors.fill: parent; app: appRoot }
        }
    }

    SignalSpy { id: asked; signalName: "asked" }

    function showPage(root, word) {
        root.model.openPage("wallets", word || "")
        const view = createTemporaryObject(pageView, test, { appRoot: root })
        tryVerify(() => findChild(view.page, "allWallets") !== null && findChild(view.page, "allWallets").item !== null)
        return view
    }
    function overview(view) { return findChild(view.page, "allWallets").item }
    function shownTab(view) { return overview(view).content.item }

    function test_aNewTabBuildsFreshLists() {
        const view = showPage(testApp, "tokens")
        const state = view.page.pageModel
        const tokens = shownTab(view)
        compare(tokens.objectName, "tokensTab")
        tryCompare(tokens.listState, "header", "1 token on 1 networks")
        findChild(tokens, "tokenFilter").chosen("base")
        compare(tokens.listState.chainID, "base")
        compare(tokens.listState.header, "0 tokens on Base")
        // The strip has exactly the three tabs and hands the choice to the page.
        const strip = findChild(overview(view), "overviewTabs")
        compare(strip.tabs.length, 3)
        strip.choose("gas")
        compare(state.allTab, "gas")
        compare(shownTab(view).objectName, "gasTab")
        strip.choose("tokens")
        compare(state.allTab, "tokens")
        const fresh = shownTab(view)
        compare(fresh.objectName, "tokensTab")
        compare(fresh.listState.chainID, "")
        compare(fresh.listState.header, "1 token on 1 networks")
    }

    function test_theWalletMenuFollowsTheBackupFlag() {
        walletFixtures.reset()
        const first = walletFixtures.add("abandon ability able", "Everyday")
        const second = walletFixtures.add("about above absent", "Vault")
        walletFixtures.markBackedUp(second)
        const view = showPage(walletApp, "tokens")
        const state = view.page.pageModel
        state.selected = "all"
        tryVerify(() => findChild(overview(view), "walletRow") !== null)
        // The rows, in the model's order.
        const all = []
        const column = findChild(overview(view), "walletRow").parent
        for (let i = 0; i < column.children.length; ++i)
            if (column.children[i].objectName === "walletRow") all.push(column.children[i])
        compare(all.length, 2)
        compare(all[0].walletID, first)
        compare(all[0].phraseTitle, "Back up words")
        compare(all[1].phraseTitle, "Recovery phrase")

        for (const row of all) {
            row.menu.open()
            tryCompare(row.menu, "opened", true)
            compare(row.menu.itemAt(1).text, row.phraseTitle)
            row.menu.close()
        }
        all[1].menu.itemAt(1).triggered()
        tryCompare(state, "sheetCase", "phrase")
        compare(state.sheetWallet, second)
        state.dismissSheet()
        all[0].menu.itemAt(5).triggered()  // after Receive, Transfer and the separator
        compare(state.removing, first)
        state.cancelRemove()
        all[0].menu.itemAt(0).triggered()
        compare(state.selected, first)
        walletFixtures.reset()
    }

    // The row's menu is the way to a wallet's own receive sheet and to a transfer between wallets:
    // clicked as the user does, from the overview of the window's page.
    function test_aWalletsMenuOpensItsReceiveAndTransferSheets_data() {
        return [
            { tag: "receive", item: "menuReceive", index: 2, text: "Receive", sheet: "receive", shown: "receiveSheet" },
            { tag: "transfer", item: "menuTransfer", index: 3, text: "Transfer to another wallet", sheet: "transfer", shown: "transferSheet" },
        ]
    }
    function test_aWalletsMenuOpensItsReceiveAndTransferSheets(data) {
        walletFixtures.reset()
        walletFixtures.add("abandon ability able", "Everyday")
        const second = walletFixtures.add("about above absent", "Vault")
        const view = showPage(walletApp, "tokens")
        const state = view.page.pageModel
        state.selected = "all"
        tryVerify(() => findChild(overview(view), "walletRow") !== null)
        let row = null
        const column = findChild(overview(view), "walletRow").parent
        for (let i = 0; i < column.children.length; ++i)
            if (column.children[i].objectName === "walletRow" && column.children[i].walletID === second) row = column.children[i]
        verify(row !== null)
        mouseClick(findChild(row, "walletMenuButton"))
        tryCompare(row.menu, "opened", true)
        const item = row.menu.itemAt(data.index)
        compare(item.objectName, data.item)
        compare(item.text, data.text)
        mouseClick(item)
        tryCompare(state, "sheetId", data.sheet)
        compare(state.sheetWallet, second)
        const sheet = findChild(view.page, "walletSheet")
        tryCompare(sheet, "opened", true)
        tryVerify(() => findChild(sheet.contentItem, data.shown) !== null)
        const shown = findChild(sheet.contentItem, data.shown)
        if (data.sheet === "receive") {
            compare(shown.receive.walletID, second)
            verify(shown.receive.address.length > 0)
        } else {
            compare(shown.state.fromID, second)
        }
        state.dismissSheet()
        tryCompare(state, "sheetOpen", false)
        walletFixtures.reset()
    }

    function test_eachBalanceButtonAsksForItsSheetForAllWallets() {
        const view = showPage(testApp, "tokens")
        const state = view.page.pageModel
        const card = findChild(overview(view), "overviewBalance")
        tryCompare(card.cardState, "amountKnown", true)
        compare(card.label, "Total balance, 2 wallets")
        asked.target = card
        asked.clear()
        const cases = [["historyButton", "history", "history"], ["action-send", "send", "send"],
                       ["action-swap", "swap", "swap"], ["action-bridge", "bridge", "swap"]]
        for (const [name, word, sheet] of cases) {
            state.dismissSheet()
            tryCompare(state, "sheetOpen", false)
            const button = findChild(card, name)
            verify(button !== null, name)
            mouseClick(button)
            compare(asked.signalArguments[asked.count - 1][0], word)
            tryCompare(state, "sheetId", sheet)
            compare(state.sheetWallet, "")
        }
        state.dismissSheet()
        verify(findChild(card, "action-receive") !== null)
        compare(findChild(card, "action-receive").text, "Deposit")
        compare(findChild(card, "action-quote"), null)  // funded: Swap and Bridge instead
    }

    function test_thePlaceholderTabsOpenByTheirWords() {
        const view = showPage(testApp, "dapps")
        tryCompare(view.page.pageModel, "allTab", "dapps")
        compare(shownTab(view).objectName, "dappsTab")
        testApp.model.openPage("wallets", "accounts")
        tryCompare(view.page.pageModel, "allTab", "accounts")
        compare(shownTab(view).objectName, "accountsTab")
        // The strip offers neither.
        for (const [value, label] of findChild(overview(view), "overviewTabs").tabs) verify(value !== "dapps" && value !== "accounts")
    }
}
