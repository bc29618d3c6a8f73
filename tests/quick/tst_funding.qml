import QtQuick
import QtTest
import Brisel

// "Add funds" in the root view over one fixed wallet: the wallet goal opens on the receive stage; a
// Hyperliquid goal with nothing to move goes there by itself; a family switch starts the watch
// again; a deposit that lands shows the arrived view, chimes once, and Done closes the sheet; a
// Hyperliquid goal goes from its source to the amount stage, prices a burst of typing once and offers
// Hyperliquid's bridge, and its Review closes the sheet and raises the approval; a deposit stopped
// halfway shows its clock note while it may still travel and its card once it landed.
TestCase {
    id: test
    name: "Funding"
    when: windowShown
    width: 1100
    height: 900
    visible: true

    readonly property AppRoot app: fundingFixtures.app

    Component {
        id: rootView
        RootView { width: 1100; height: 900; app: test.app }
    }

    function reset(funded) {
        fundingFixtures.setUnfinished(-1, -1)
        fundingFixtures.dismissApproval()
        fundingFixtures.reset(funded)
        tryVerify(() => !app.wallets.refreshing && app.wallets.loaded)
    }
    function sheetIn(root) {
        tryVerify(() => findChild(root, "fundSheet") !== null)
        return findChild(root, "fundSheet")
    }

    function test_walletGoalOpensOnReceive() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        fundingFixtures.setGoal("wallet")
        const sheet = sheetIn(root)
        compare(sheet.state.stage, "receive")
        compare(findChild(sheet, "sheetTitle").text, "Add funds")
        compare(findChild(sheet, "sheetSubtitle").text, "Send crypto to this address")
        compare(findChild(sheet, "sheetBack").enabled, false)
        verify(findChild(sheet, "receiveStage").visible)
        verify(findChild(sheet, "waitingRow").visible)
        fundingFixtures.setGoal("hl")  // another goal: a fresh sheet on its own first stage
        tryVerify(() => findChild(root, "fundSheet") !== null && findChild(root, "fundSheet").state.goalKind === "hyperliquid")
        compare(findChild(root, "fundSheet").state.stage, "source")
        mouseClick(findChild(findChild(root, "fundSheet"), "sheetClose"))
        tryVerify(() => findChild(root, "fundSheet") === null)
        verify(!fundingFixtures.hasGoal())
    }

    function test_anyChainRequestOpensThatStageOnce() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        app.funding.requestAnyChain()
        fundingFixtures.setGoal("wallet")
        const sheet = sheetIn(root)
        compare(sheet.state.stage, "anyChain")
        verify(findChild(sheet, "anyChainStage").visible)
        mouseClick(findChild(sheet, "sheetBack"))
        compare(sheet.state.stage, "receive")
        mouseClick(findChild(sheet, "sheetClose"))
        tryVerify(() => findChild(root, "fundSheet") === null)
        fundingFixtures.setGoal("wallet")
        compare(sheetIn(root).state.stage, "receive")
    }

    function test_noSourceMovesAHyperliquidGoalToReceive() {
        reset(false)
        const root = createTemporaryObject(rootView, test)
        fundingFixtures.setGoal("hl")
        const sheet = sheetIn(root)
        tryCompare(sheet.state, "stage", "receive")
        compare(findChild(sheet, "sheetTitle").text, "Add money to your wallet")
        compare(sheet.hasBack, false)
    }

    function test_familySwitchRestartsTheWatch() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        fundingFixtures.setGoal("wallet")
        const sheet = sheetIn(root)
        tryVerify(() => sheet.state.watching)
        const before = sheet.state.watches
        const picker = findChild(sheet, "familyPicker")
        picker.selection = "Solana"
        compare(sheet.state.family, "Solana")
        compare(sheet.state.watches, before + 1)
        verify(sheet.state.watching)
        compare(findChild(sheet, "waitingLine").text, "Checking Solana live. This screen updates the moment it lands.")
        verify(!findChild(sheet, "evmNote").visible)
    }

    function test_anArrivalChimesOnceAndDoneCloses() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        fundingFixtures.setGoal("wallet")
        const sheet = sheetIn(root)
        findChild(sheet, "familyPicker").selection = "Solana"
        wait(200)
        fundingFixtures.deposit()
        tryVerify(() => sheet.state.arrived, 5000)
        compare(findChild(sheet, "sheetSubtitle").text, "Deposit received")
        verify(!findChild(sheet, "receiveStage").visible)
        const arrived = findChild(sheet, "arrivedStage").item
        tryVerify(() => arrived.details, 5000)
        compare(arrived.chimes, 1)
        compare(findChild(arrived, "arrivedAmount").text, "+2.5 SOL")
        compare(findChild(arrived, "arrivedLine").text, "≈ $375, on Solana")
        mouseClick(findChild(arrived, "arrivedButton"))
        tryVerify(() => findChild(root, "fundSheet") === null)
        verify(!fundingFixtures.hasGoal())
    }

    function test_hyperliquidAmountPricesOnceForABurstOfTyping() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        fundingFixtures.setGoal("hl")
        const sheet = sheetIn(root)
        compare(sheet.state.stage, "source")
        sheet.state.pick(0)
        compare(sheet.state.stage, "amount")
        compare(findChild(sheet, "sheetTitle").text, "Move to Hyperliquid")
        compare(findChild(sheet, "sheetSubtitle").text, "From USDC on Arbitrum")
        const review = findChild(sheet, "fundReviewButton")
        verify(review.visible)
        verify(!review.enabled)
        const field = findChild(sheet, "fundAmountField")
        field.input.forceActiveFocus()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_2)
        tryVerify(() => sheet.state.quoteRequests === 1 && !sheet.state.quoting, 3000)
        wait(500)
        compare(sheet.state.quoteRequests, 1)
        compare(sheet.state.amount, "12")
        compare(findChild(sheet, "fundYouGet").text, "12 USDC")
        verify(findChild(sheet, "fundSaved").visible)
        verify(!findChild(sheet, "fundGasNote").visible)
        verify(review.enabled)
        mouseClick(findChild(sheet, "fundChipMax"))
        compare(sheet.state.amount, "42")
        sheet.state.amount = "50"
        compare(findChild(sheet, "fundBalanceNote").text, "Only 42 USDC available.")
        verify(!review.enabled)
        mouseClick(findChild(sheet, "sheetBack"))
        compare(sheet.state.stage, "source")
    }

    function test_hyperliquidReviewClosesTheSheetAndRaisesTheApproval() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        fundingFixtures.setGoal("hl")
        const sheet = sheetIn(root)
        sheet.state.pick(0)
        const field = findChild(sheet, "fundAmountField")
        field.input.forceActiveFocus()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_2)
        const review = findChild(sheet, "fundReviewButton")
        tryVerify(() => review.enabled, 3000)
        compare(sheet.state.quoteRequests, 1)
        mouseClick(review)
        tryVerify(() => findChild(root, "fundSheet") === null)
        verify(!fundingFixtures.hasGoal())
        tryCompare(app.model, "hasApproval", true, 3000)
        compare(fundingFixtures.approvalTitle(), "12 USDC to Hyperliquid")
        tryVerify(() => findChild(root, "approvalSheet") !== null && findChild(root, "approvalSheet").visible)
        verify(findChild(root, "approvalSheet").activeFocus)
        keyClick(Qt.Key_Escape)
        tryCompare(app.model, "hasApproval", false)
    }

    function test_unfinishedDepositShowsItsNoteOrItsCard() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        fundingFixtures.setUnfinished(600, -1)
        fundingFixtures.setGoal("hl")
        let sheet = sheetIn(root)
        tryCompare(sheet.state, "unfinishedForm", "note")
        verify(findChild(sheet, "unfinishedNote").visible)
        verify(!findChild(sheet, "unfinishedCard").visible)
        mouseClick(findChild(sheet, "sheetClose"))
        tryVerify(() => findChild(root, "fundSheet") === null)

        fundingFixtures.setUnfinished(7200, 24500000)
        fundingFixtures.setGoal("hl")
        sheet = sheetIn(root)
        tryCompare(sheet.state, "unfinishedForm", "card")
        verify(findChild(sheet, "unfinishedCard").visible)
        compare(findChild(sheet, "unfinishedText").text,
                "24.5 USDC reached your wallet on Arbitrum. One more transaction sends it into Hyperliquid.")
        mouseClick(findChild(sheet, "finishDeposit"))
        tryVerify(() => findChild(root, "fundSheet") === null)
        tryCompare(app.model, "hasApproval", true, 3000)
        compare(fundingFixtures.approvalTitle(), "24.5 USDC to Hyperliquid")
    }

    // Escape steps back where the sheet has a step behind it, and closes it where it has none; the
    // approval that a review raised closes on Escape too.
    function test_escapeStepsBackThenCloses() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        fundingFixtures.setGoal("hl")
        const sheet = sheetIn(root)
        verify(sheet.activeFocus)
        sheet.state.pick(0)
        compare(sheet.stage, "amount")
        keyClick(Qt.Key_Escape)
        compare(sheet.stage, "source")
        verify(fundingFixtures.hasGoal())
        keyClick(Qt.Key_Escape)
        tryVerify(() => findChild(root, "fundSheet") === null)
        verify(!fundingFixtures.hasGoal())

        fundingFixtures.setGoal("wallet")
        compare(sheetIn(root).stage, "receive")
        keyClick(Qt.Key_Escape)
        tryVerify(() => findChild(root, "fundSheet") === null)
        verify(!fundingFixtures.hasGoal())
    }

    function test_anotherPageClosesTheSheet() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        app.model.route = "wallets"
        fundingFixtures.setGoal("wallet")
        sheetIn(root)
        app.model.route = "wallets"  // the same page again: the sheet stays
        verify(findChild(root, "fundSheet") !== null)
        app.model.route = "earn"
        tryVerify(() => findChild(root, "fundSheet") === null)
        verify(!fundingFixtures.hasGoal())
        app.model.route = "home"
    }

    // The waiting halo pulses while someone is at the window and stands still once the window rests,
    // until the next input.
    function test_theWaitingHaloRestsWithTheWindow() {
        reset(true)
        const root = createTemporaryObject(rootView, test)
        mouseMove(test, 5, 5)
        fundingFixtures.setGoal("wallet")
        const sheet = sheetIn(root)
        const row = findChild(sheet, "waitingRow")
        sheet.state.family = "Solana"  // read through the wallets' source, which answers
        tryVerify(() => row.live && row.pulsing)
        Presence.restAfter = 150
        mouseMove(test, 6, 6)
        tryCompare(Presence, "awake", false, 3000)
        verify(!row.pulsing)
        compare(findChild(row, "waitingHalo").scale, 0.6)
        compare(findChild(row, "waitingHalo").opacity, 1)
        mouseMove(test, 7, 7)
        verify(row.pulsing)
        Presence.restAfter = 8000
        mouseMove(test, 8, 8)
        mouseClick(findChild(sheet, "sheetClose"))
        tryVerify(() => findChild(root, "fundSheet") === null)
    }
}
