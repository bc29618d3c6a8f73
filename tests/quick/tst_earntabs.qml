import QtQuick
import QtQuick.Templates as T
import QtTest
import Brisel

// The Earn page's Explore and Your deposits tabs over the fixture feed, wallets and deposits: the
// DeFi list's filters, network menu and statuses; the deposits tab with no wallet, reading, nothing
// yet, rows with an unreachable network, a Withdraw into the approval, the Hyperliquid value or
// none; the funding-carry list over plain perps (the floor, the builder dex, the top eight, the
// compact texts, Ask, Retry); and the vault explainer (blank disabled, a trimmed question sent).
TestCase {
    id: test
    name: "EarnTabs"
    when: windowShown
    width: 1100
    height: 900
    visible: true

    readonly property AppRoot app: earnFixtures.app

    Component {
        id: pageView
        EarnPage { width: 1100; height: 900; app: test.app }
    }
    Component {
        id: defiView
        EarnDeFi { width: 800; app: test.app }
    }
    Component {
        id: positionsView
        EarnPositions { width: 800; app: test.app }
    }
    Component {
        id: carryView
        EarnArbitrage { width: 800 }
    }
    Component {
        id: vaultView
        EarnReverse { width: 600 }
    }
    Component {
        id: spyOf
        SignalSpy {}
    }

    function init() { earnFixtures.reset() }
    function perp(coin, funding, vol) { return { coin: coin, px: 10, prev: 10, funding: funding, oi: 1, vol: vol, maxLev: 10 } }

    function test_requestWordsOpenExploreFromItsTop() {
        app.model.openPage("earn", "reverse")
        const page = createTemporaryObject(pageView, test)
        compare(page.tab, "explore")
        verify(findChild(page, "earnDeFi") !== null)
        verify(findChild(page, "earnCarry") !== null)
        verify(findChild(page, "earnVault") !== null)
        verify(findChild(page, "moreOpportunities") !== null)
        compare(findChild(page, "moreOpportunities").items.length > 0, true)
    }

    function test_onlyAPageOnScreenTakesTheRequestOrShowsTheSheet() {
        // As in the phone layout, where the wide layout's page is built too but never shown.
        app.model.openPage("earn", "positions")
        const hidden = createTemporaryObject(pageView, test, { visible: false })
        compare(app.model.tabRequest, "positions")
        const shown = createTemporaryObject(pageView, test)
        compare(hidden.tab, "save")
        compare(shown.tab, "positions")
        compare(app.model.tabRequest, "")
        app.earn.depositPool("base-usdc")
        tryCompare(findChild(shown, "earnSheet"), "visible", true)
        compare(findChild(hidden, "earnSheet").visible, false)
        app.earn.closeDeposit()
        tryCompare(findChild(shown, "earnSheet"), "visible", false)
    }

    function test_defiFiltersAndNetworks() {
        const list = createTemporaryObject(defiView, test)
        const rows = findChild(list, "defiRows")
        tryVerify(() => rows.count > 0)
        const all = rows.count
        compare(findChild(list, "defiStatus").visible, false)
        verify(findChild(list, "defiSource").visible)
        list.state.filter = "Stablecoins"
        verify(rows.count < all)
        for (let i = 0; i < rows.count; ++i) verify(rows.model.get(i).pool.indexOf("steth") < 0)
        // The menu: its label, its choices, a pick.
        const menu = findChild(list, "defiNetworks")
        compare(findChild(menu, "networkMenuLabel").text, "All networks")
        compare(menu.options.length, 6)
        compare(menu.options[4].title, "BNB Chain")
        menu.picked("Arbitrum")
        compare(list.state.chain, "Arbitrum")
        compare(findChild(menu, "networkMenuLabel").text, "Arbitrum")
        compare(rows.count, 1)
        compare(rows.model.get(0).pool, "arb-usdc")
        menu.picked("BSC")
        compare(findChild(menu, "networkMenuLabel").text, "BNB Chain")
        compare(rows.count, 0)
        compare(findChild(list, "defiStatus").visible, true)
        compare(list.state.statusText, "No pools match")
        verify(findChild(list, "defiSource").visible)
        // Clicking the menu opens it with the chosen network checked.
        mouseClick(menu)
        tryCompare(menu.menu, "opened", true)
        menu.menu.close()
    }

    function test_aRowKeepsItsDetailOpenAcrossFilters() {
        const list = createTemporaryObject(defiView, test)
        const rows = findChild(list, "defiRows")
        tryVerify(() => rows.count > 0 && rows.itemAtIndex(0) !== null)
        const head = findChild(rows.itemAtIndex(0), "poolRowHead")
        verify(head !== null)
        mouseClick(head)
        const opened = rows.model.get(0).pool
        list.state.filter = "Stablecoins"
        let kept = false
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAtIndex(i)
            if (rows.model.get(i).pool === opened) kept = findChild(row, "poolDetail").active
        }
        verify(kept)
    }

    function test_depositsRowsWithAnUnreachableNetwork() {
        const tab = createTemporaryObject(positionsView, test)
        compare(tab.state.block, "reading")
        verify(findChild(tab, "positionsReading").visible)
        tryCompare(tab.state, "loaded", true)
        const rows = findChild(tab, "positionRows")
        compare(rows.count, 2)
        compare(rows.model.get(0).place, "Base, Main")
        compare(rows.model.get(0).amount, "1250.0041 USDC")
        compare(rows.model.get(0).rate, "4.12% APY")
        compare(rows.model.get(1).rate, "APY unknown")
        const unreachable = findChild(tab, "positionsUnreachable")
        verify(unreachable.visible)
        compare(unreachable.text, "Couldn't reach Arbitrum, so deposits there aren't shown")
        verify(findChild(tab, "positionsSource").visible)
        compare(findChild(tab, "positionsEmpty").visible, false)
        // Retry reads again.
        earnFixtures.setDeposits("none")
        const reads = tab.state.finished
        mouseClick(findChild(unreachable, "retryButton"))
        tryCompare(tab.state, "finished", reads + 1)
        compare(tab.state.block, "nothing")
        verify(findChild(tab, "positionsEmpty").visible)
        compare(findChild(tab, "positionsEmpty").title, "Nothing deposited yet")
        compare(findChild(tab, "positionsUnreachable").visible, false)
    }

    function test_depositsWithNoWalletAndOnlyAnUnreachableNetwork() {
        earnFixtures.setDeposits("unreachable")
        const tab = createTemporaryObject(positionsView, test)
        tryCompare(tab.state, "loaded", true)
        compare(findChild(tab, "positionsEmpty").visible, false)
        compare(findChild(tab, "positionsUnreachable").text, "Couldn't reach Base, so deposits there aren't shown")
        earnFixtures.setNoWallets(true)
        tryCompare(tab.state, "block", "noWallet")
        compare(findChild(tab, "positionsEmpty").title, "No wallet yet")
        compare(findChild(tab, "positionsEmpty").note, "Create a wallet, then deposit from Savings.")
        compare(findChild(tab, "positionsUnreachable").visible, false)
        compare(findChild(tab, "positionsSource").visible, false)
    }

    function test_withdrawFromTheTabRaisesTheReview() {
        app.model.openPage("earn", "positions")
        const page = createTemporaryObject(pageView, test)
        const tab = findChild(page, "earnPositions")
        tryCompare(tab.state, "loaded", true)
        const rows = findChild(tab, "positionRows")
        // The list makes its rows at its next layout, which can come after the state has loaded.
        tryVerify(() => rows.itemAtIndex(0) !== null)
        mouseClick(findChild(rows.itemAtIndex(0), "positionWithdraw"))
        tryCompare(app.model, "hasApproval", true)
        compare(earnFixtures.approvalTitle(), "Withdraw all USDC from Aave")
        compare(tab.state.error, "")
    }

    function test_theHyperliquidValueOrNone() {
        const tab = createTemporaryObject(positionsView, test)
        verify(findChild(tab, "hyperliquidNone").visible)
        compare(findChild(tab, "hyperliquidNone").text, "No funds on Hyperliquid")
        tab.accountValue = 0
        verify(findChild(tab, "hyperliquidNone").visible)
        tab.accountValue = 1234.5
        verify(findChild(tab, "hyperliquidLine").visible)
        compare(findChild(tab, "hyperliquidValue").text, "$1,234.50")
        compare(findChild(tab, "hyperliquidNone").visible, false)
        mouseClick(findChild(tab, "hyperliquidOpen"))
        compare(app.model.route, "trade")
        compare(app.model.tabRequest, "positions")
    }

    // The Hyperliquid value and a carry row's figures in each display locale.
    function test_figuresInEachDisplayLocale_data() {
        return [
            {tag: "en_US", locale: "en_US", value: "$1,234.50", detail: "Funding 0.001% an hour, $1.2B volume",
             rate: "8.76%"},
            {tag: "de_DE", locale: "de_DE", value: "$1.234,50", detail: "Funding 0,001% an hour, $1,2B volume",
             rate: "8,76%"}
        ]
    }
    function test_figuresInEachDisplayLocale(data) {
        displayLocale.use(data.locale)
        try {
            const tab = createTemporaryObject(positionsView, test, { accountValue: 1234.5 })
            compare(findChild(tab, "hyperliquidValue").text, data.value)
            const list = createTemporaryObject(carryView, test, { perps: { BTC: perp("BTC", 0.00001, 1.2e9) } })
            const row = findChild(list, "carryRows").itemAtIndex(0)
            compare(findChild(row, "carryDetail").text, data.detail)
            compare(findChild(row, "carryRate").text, data.rate)
        } finally {
            displayLocale.reset()
        }
    }

    function test_carryTheFloorTheBuilderDexAndTheTopEight() {
        const list = createTemporaryObject(carryView, test)
        verify(findChild(list, "carryStatus").visible)
        compare(list.state.statusText, "Loading funding rates")
        compare(findChild(list, "carrySource").visible, false)
        list.perpState = "failed"
        compare(list.state.statusText, "Couldn't reach Hyperliquid")
        const retried = createTemporaryObject(spyOf, test, { target: list, signalName: "retried" })
        mouseClick(findChild(findChild(list, "carryStatus"), "retryButton"))
        compare(retried.count, 1)

        const perps = {}
        for (let i = 1; i <= 12; ++i) perps["C" + i] = perp("C" + i, (i % 2 ? 1 : -1) * i * 0.000001, 3e7)
        perps["AT"] = perp("AT", 0.0000001, 20000000)
        perps["UNDER"] = perp("UNDER", 0.0009, 19999999)
        perps["xyz:TSLA"] = perp("xyz:TSLA", 0.001, 9e9)
        list.perps = perps
        compare(findChild(list, "carryStatus").visible, false)
        verify(findChild(list, "carrySource").visible)
        const rows = findChild(list, "carryRows")
        compare(rows.count, 8)
        const coins = []
        for (let i = 0; i < rows.count; ++i) coins.push(rows.model.get(i).coin)
        compare(coins, ["C12", "C11", "C10", "C9", "C8", "C7", "C6", "C5"])
        // Exactly at the floor is listed.
        list.perps = { AT: perp("AT", 0.00001, 20000000), UNDER: perp("UNDER", 0.0009, 19999999) }
        compare(rows.count, 1)
        compare(rows.model.get(0).title, "AT cash and carry")
    }

    function test_carryTextsAndAsk() {
        const list = createTemporaryObject(carryView, test, { perps: { BTC: perp("BTC", 0.00001, 1.2e9) } })
        const rows = findChild(list, "carryRows")
        compare(rows.count, 1)
        const row = rows.itemAtIndex(0)
        compare(findChild(row, "carryTitle").text, "BTC cash and carry")
        compare(findChild(row, "carryDetail").text, "Funding 0.001% an hour, $1.2B volume")
        compare(findChild(row, "carryRate").text, "8.76%")
        list.compact = true
        compare(findChild(rows.itemAtIndex(0), "carryTitle").text, "BTC")
        compare(findChild(rows.itemAtIndex(0), "carryDetail").text, "Cash and carry, 0.001%/h")
        const asked = createTemporaryObject(spyOf, test, { target: list, signalName: "asked" })
        mouseClick(findChild(rows.itemAtIndex(0), "carryAsk"))
        compare(asked.count, 1)
        compare(asked.signalArguments[0][0],
                "Walk me through a BTC funding carry trade. Hyperliquid funding is 0.001% an hour right now.")
    }

    function test_vaultBlankIsDisabledAndATrimmedQuestionIsSent() {
        const view = createTemporaryObject(vaultView, test)
        const field = findChild(view, "vaultField")
        const analyze = findChild(view, "vaultAnalyze")
        const asked = createTemporaryObject(spyOf, test, { target: view, signalName: "asked" })
        compare(analyze.enabled, false)
        compare(field.mono, false)
        field.forceActiveFocus()
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        compare(asked.count, 0)
        compare(analyze.enabled, false)
        field.text = "  0xabc  "
        compare(field.mono, true)
        verify(analyze.enabled)
        mouseClick(analyze)
        compare(asked.count, 1)
        compare(asked.signalArguments[0][0],
                "Reverse engineer this vault: where does its yield come from, and what are the risks? 0xabc")
        compare(field.text, "  0xabc  ")
        keyClick(Qt.Key_Return)
        compare(asked.count, 2)
    }

    function test_aVaultQuestionFromTheExploreTabReachesTheChat() {
        app.model.openPage("earn", "explore")
        const page = createTemporaryObject(pageView, test)
        const vault = findChild(page, "earnVault")
        findChild(vault, "vaultField").text = "\n 0xdef \n"
        mouseClick(findChild(vault, "vaultAnalyze"))
        tryVerify(() => earnFixtures.lastUserText() === "Reverse engineer this vault: where does its yield come from, and what are the risks? 0xdef")
    }
}
