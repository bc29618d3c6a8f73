import QtQuick
import QtQuick.Templates as T
import QtTest
import Brisel

// The Earn page over the fixture feed and wallets: Savings filled, each state of its status line
// (through the list's own state), a pool row opening its detail, Deposit raising the sheet with its
// chips and the over-balance note, Review into the approval sheet, Add funds setting the funding
// goal, a link raising the sheet with its amount, and the tab request words.
TestCase {
    id: test
    name: "Earn"
    when: windowShown
    width: 1100
    height: 800
    visible: true

    readonly property AppRoot app: earnFixtures.app

    Component {
        id: pageView
        EarnPage { width: 1100; height: 800; app: test.app }
    }
    Component {
        id: savingsState
        EarnSavingsState {}
    }
    Component {
        id: poolRow
        EarnPoolRow { width: 700; app: test.app }
    }

    function init() { earnFixtures.reset() }
    function overlayChild(name) { return findChild(test.T.Overlay.overlay, name) }
    function rowsOf(page) { return findChild(page, "savingsRows") }
    function openSheet(page, poolID) {
        app.earn.depositPool(poolID)
        tryVerify(() => overlayChild("earnDepositSheet") !== null)
        return overlayChild("earnDepositSheet")
    }

    function test_savingsListsThePoolsInOrder() {
        const page = createTemporaryObject(pageView, test)
        compare(page.tab, "save")
        const rows = rowsOf(page)
        tryCompare(rows, "count", 6)
        // Held Base USDC first, Ethereum's last; the staking pool is not listed.
        const model = rows.model
        compare(model.get(0).pool, "base-usdc")
        compare(model.get(0).subtitle, "Aave V3, you have 170.50, $41.2M available")
        compare(model.get(0).rate, "4.12%")
        compare(model.get(0).button, "Deposit")
        compare(model.get(5).pool, "eth-usdc")
        compare(findChild(page, "savingsStatus").visible, false)
    }

    // A pool's figures in each display locale: the rate, the grouped holding and the compact
    // dollars follow it; the "$" and the suffix stay as they are.
    function test_aPoolsFiguresInEachDisplayLocale_data() {
        return [
            {tag: "en_US", locale: "en_US", row: "Aave V3, you have 170.50, $41.2M available", rate: "4.12%",
             sheet: "Aave V3 on Base, 4.12% APY"},
            {tag: "de_DE", locale: "de_DE", row: "Aave V3, you have 170,50, $41,2M available", rate: "4,12%",
             sheet: "Aave V3 on Base, 4,12% APY"}
        ]
    }
    function test_aPoolsFiguresInEachDisplayLocale(data) {
        displayLocale.use(data.locale)
        try {
            const page = createTemporaryObject(pageView, test)
            const rows = rowsOf(page)
            tryCompare(rows, "count", 6)
            compare(rows.model.get(0).pool, "base-usdc")
            compare(rows.model.get(0).subtitle, data.row)
            compare(rows.model.get(0).rate, data.rate)
            compare(openSheet(page, "base-usdc").state.subtitle, data.sheet)
        } finally {
            app.earn.closeDeposit()
            displayLocale.reset()
        }
    }

    function test_statusLineOfEachFeedState() {
        const state = createTemporaryObject(savingsState, test)
        compare(state.status, "loading")
        compare(state.statusText, "Loading rates")
        state.yields = app.yields
        tryCompare(state, "status", "")
        compare(state.rows.count, 6)
    }

    function test_aRowOpensItsDetail() {
        const row = createTemporaryObject(poolRow, test, { poolID: "base-usdc" })
        compare(row.state.open, false)
        compare(findChild(row, "poolDetail").active, false)
        mouseClick(findChild(row, "poolRowHead"))
        compare(row.state.open, true)
        verify(findChild(row, "poolDetail").item !== null)
        // No history service here: the detail says it couldn't load, with a retry.
        tryCompare(row.state, "chart", "failed")
        compare(row.state.canDeposit, true)
        compare(row.state.facts.length, 6)
        mouseClick(findChild(row, "poolDeposit"))
        compare(app.earn.depositID, "base-usdc")
        app.earn.closeDeposit()
        mouseClick(findChild(row, "poolRowHead"))
        compare(row.state.open, false)
    }

    function test_depositChipsAndTheOverBalanceNote() {
        const page = createTemporaryObject(pageView, test)
        const sheet = openSheet(page, "base-usdc")
        const state = sheet.state
        compare(state.title, "Deposit USDC")
        compare(state.subtitle, "Aave V3 on Base, 4.12% APY")
        verify(findChild(sheet, "fromField").visible)
        compare(state.heldText, "120.5 USDC in your wallet")
        mouseClick(findChild(sheet, "chipMax"))
        compare(state.amount, "120.5")
        verify(state.chips[2].on)
        verify(state.canReview)
        wait(0)  // the chips are made anew for the new amount
        mouseClick(findChild(sheet, "chip50%"))
        compare(state.amount, "60.25")
        verify(state.chips[1].on)
        state.amount = "120.50"
        verify(!state.chips[2].on)
        verify(state.canReview)
        compare(state.overNote, "")
        state.amount = "500"
        compare(state.overNote, "Only 120.5 USDC in this wallet.")
        verify(findChild(sheet, "overNote").visible)
        verify(!state.canReview)
        state.amount = "abc"
        verify(!state.canReview)
        compare(state.overNote, "")
        // The other wallet's balance follows the menu.
        state.walletID = state.walletOptions[1].value
        compare(state.heldText, "50 USDC in your wallet")
    }

    function test_reviewRaisesTheApprovalAfterTheSheetCloses() {
        const page = createTemporaryObject(pageView, test)
        const sheet = openSheet(page, "base-usdc")
        sheet.state.amount = "25"
        verify(sheet.state.canReview)
        mouseClick(findChild(sheet, "reviewButton"))
        tryCompare(app.earn, "depositing", false)
        tryCompare(app.model, "hasApproval", true)
        compare(earnFixtures.approvalTitle(), "Deposit 25 USDC into Aave")
    }

    function test_addFundsSetsTheGoalOfThePoolsToken() {
        const page = createTemporaryObject(pageView, test)
        const sheet = openSheet(page, "arb-usdc")
        const add = findChild(sheet, "addButton")
        verify(add.visible)
        compare(add.text, "Add USDC")
        verify(findChild(sheet, "emptyNote").visible)
        mouseClick(add)
        compare(app.earn.depositing, false)
        compare(earnFixtures.fundGoal(), "")
        tryVerify(() => earnFixtures.fundGoal() === "token:arbitrum:USDC", 2000, "set after the sheet closed")
    }

    function test_withoutAWalletNothingIsHeldAndOnlyAddIsOffered() {
        earnFixtures.setNoWallets(true)
        tryVerify(() => app.wallets.walletCount === 0)
        const page = createTemporaryObject(pageView, test)
        const sheet = openSheet(page, "base-usdc")
        compare(sheet.state.heldText, "0 USDC in your wallet")
        verify(findChild(sheet, "emptyNote").visible)
        verify(findChild(sheet, "addButton").visible)
        verify(!findChild(sheet, "reviewButton").visible)
    }

    function test_aLinkRaisesTheSheetWithItsAmount() {
        const page = createTemporaryObject(pageView, test)
        earnFixtures.follow("earn-deposit:base:usdc:250")
        tryVerify(() => overlayChild("earnDepositSheet") !== null)
        compare(overlayChild("earnDepositSheet").state.amount, "250")
        compare(app.model.route, "earn")
        app.earn.closeDeposit()
        tryVerify(() => overlayChild("earnDepositSheet") === null)
        // A sheet opened afterwards starts empty.
        const again = openSheet(page, "base-usdc")
        compare(again.state.amount, "")
    }

    function test_tabRequestsAreTakenAsThePageShows() {
        const words = [["positions", "positions"], ["defi", "explore"], ["arb", "explore"], ["save", "save"]]
        for (const [word, tab] of words) {
            app.model.openPage("earn", word)
            const page = createTemporaryObject(pageView, test)
            compare(page.tab, tab)
            compare(app.model.tabRequest, "")
            page.destroy()
        }
        app.model.openPage("earn", "Explore")
        const kept = createTemporaryObject(pageView, test)
        compare(kept.tab, "save")
        compare(app.model.tabRequest, "Explore")
    }
}
