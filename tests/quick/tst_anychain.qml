import QtQuick
import QtTest
import Brisel

// "Add funds" from any chain in the root view over one fixed wallet and sample VESK Intents answers:
// the form to the deposit address, Copy (and the memo's copy), Start over (the address hidden but
// still in the ledger), Back (not hidden), and the footers while the deposit is awaited and after.
TestCase {
    id: test
    name: "AnyChain"
    when: windowShown
    width: 1100
    height: 900
    visible: true

    readonly property AppRoot app: fundingFixtures.app
    readonly property string deposit: "0x7a3c9e2f41d8b6a05c1e93f27d4b8a6e0c5f1d29"

    Component {
        id: rootView
        RootView { width: 1100; height: 900; app: test.app }
    }

    function open(memo) {
        fundingFixtures.setUnfinished(-1, -1)
        fundingFixtures.dismissApproval()
        fundingFixtures.reset(true)
        fundingFixtures.resetIntents(memo)
        tryVerify(() => !app.wallets.refreshing && app.wallets.loaded)
        const root = createTemporaryObject(rootView, test)
        app.funding.requestAnyChain()
        fundingFixtures.setGoal("wallet")
        tryVerify(() => findChild(root, "fundSheet") !== null)
        const sheet = findChild(root, "fundSheet")
        compare(sheet.state.stage, "anyChain")
        tryVerify(() => findChild(sheet, "anyForm").visible)
        return sheet
    }
    // Ethereum's ETH refunds to the wallet's own address: an amount is all the request needs.
    function ask(sheet) {
        const any = findChild(sheet, "anyState")
        any.source = "eth:native"
        compare(findChild(sheet, "anyOwnRefund").visible, true)
        compare(findChild(sheet, "anyRefund").visible, false)
        const request = findChild(sheet, "anyRequest")
        compare(request.enabled, false)
        mouseClick(findChild(sheet, "anyAmount"))
        keyClick("0")
        keyClick(".")
        keyClick("5")
        tryCompare(request, "enabled", true)
        mouseClick(request)
        tryVerify(() => any.showing)
        return any
    }

    function test_formToAddressAndCopies() {
        const sheet = open("")
        compare(findChild(sheet, "sheetTitle").text, "Add funds from any chain")
        compare(findChild(sheet, "sheetSubtitle").text, "Arrives as USDC on Base")
        const any = ask(sheet)
        compare(findChild(sheet, "sheetTitle").text, "Send to this address")
        verify(findChild(sheet, "anyAddress").visible)
        verify(!findChild(sheet, "anyForm").visible)
        compare(findChild(sheet, "anyAddressText").text, "0x7a3c9e2\u2026c5f1d29")
        compare(findChild(sheet, "anyMemo").visible, false)
        verify(fundingFixtures.depositRecorded())
        compare(fundingFixtures.intentsAsked(), 1)

        app.toasts.dismiss()
        mouseClick(findChild(sheet, "anyCopy"))
        compare(Ui.clipboardText(), test.deposit)
        compare(app.toasts.text, "Deposit address copied")
        compare(any.copies, 1)
        mouseClick(findChild(sheet, "anyCopy"))
        compare(any.copies, 2)

        // The footer while the deposit is awaited, then once it was seen.
        verify(findChild(sheet, "anyStartOver").visible)
        verify(findChild(sheet, "anySent").visible)
        verify(!findChild(sheet, "anyDone").visible)
        verify(!findChild(sheet, "anyRequest").visible)
        fundingFixtures.setDepositStatus("PROCESSING")
        tryVerify(() => findChild(sheet, "anyDone").visible)
        verify(!findChild(sheet, "anyStartOver").visible)
        verify(!findChild(sheet, "anySent").visible)
        mouseClick(findChild(sheet, "anyDone"))
        tryVerify(() => !fundingFixtures.hasGoal())
    }

    function test_memoIsCopiedWithoutCounting() {
        const sheet = open("4821")
        const any = ask(sheet)
        const memo = findChild(sheet, "anyMemo")
        verify(memo.visible)
        app.toasts.dismiss()
        mouseClick(findChild(sheet, "anyMemoButton"))
        compare(Ui.clipboardText(), "4821")
        compare(app.toasts.text, "Memo copied")
        compare(any.copies, 0)
    }

    function test_startOverHidesAndBackDoesNot() {
        const sheet = open("")
        ask(sheet)
        app.toasts.dismiss()
        mouseClick(findChild(sheet, "sheetBack"))
        tryVerify(() => findChild(sheet, "anyForm").visible)
        compare(sheet.state.stage, "anyChain")
        verify(!fundingFixtures.depositHidden())
        compare(app.toasts.text, "")
        verify(findChild(sheet, "anyRequest").visible)

        mouseClick(findChild(sheet, "anyRequest"))
        tryVerify(() => findChild(sheet, "anyAddress").visible)
        mouseClick(findChild(sheet, "anyStartOver"))
        tryVerify(() => findChild(sheet, "anyForm").visible)
        verify(fundingFixtures.depositHidden())
        verify(fundingFixtures.depositRecorded())
        compare(app.toasts.text, "Address hidden. If you already sent funds, they still arrive and show in Activity.")
    }
}
