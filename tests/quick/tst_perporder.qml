import QtQuick
import QtTest
import Brisel

// The perp ticket's submission block on the Trade page, against local stand-ins of Hyperliquid's
// info and exchange endpoints and a wallet in a real key vault: without a wallet it offers to create
// one; an unreachable account offers Retry; too little free margin asks for a deposit (the add-funds
// goal becomes Hyperliquid); a market long goes through the review and the approval sheet, a wrong
// password sends nothing, the right one places it and the result shows under the ticket for about
// 2.85 s while the account is read twice; a limit order rests; a dismissed review shows nothing.
Item {
    id: root
    width: 1200
    height: 1400

    Component {
        id: pageScene
        Item {
            width: 1200
            height: 1400
            property alias page: tradePage
            TradePage {
                id: tradePage
                anchors.fill: parent
                app: tradeFixtures.app
            }
            ApprovalLayer {
                anchors.fill: parent
                app: tradeFixtures.app
            }
            PasswordLayer {
                anchors.fill: parent
                app: tradeFixtures.app
            }
        }
    }

    TestCase {
        id: test
        name: "PerpOrder"
        when: windowShown

        readonly property var app: tradeFixtures.app
        readonly property var terminal: app.tradePage.terminal

        function cleanup() {
            if (app.passwords.open) app.passwords.cancel()
            tradeFixtures.resetOrders()
            tradeFixtures.setAccountDown(false)
            tradeFixtures.setAccount(1000, 1000)
            tradeFixtures.setOrderAnswer("filled")
        }

        function openPage() {
            const scene = createTemporaryObject(pageScene, root)
            verify(scene)
            tryVerify(() => terminal.known, 20000)
            return scene
        }

        // The market long of 100 at 5x (12.5 HYPE), without protections, as the ticket holds it.
        function fillLong(type, limit) {
            terminal.type = type
            if (type === "Limit") terminal.limitText = limit
            terminal.chooseSide("long")
            terminal.margin = 100
            terminal.lev = 5
            terminal.tpText = ""
            terminal.slText = ""
        }

        function submitAndOpenSheet(scene) {
            const button = findChild(scene, "submitButton")
            tryCompare(button, "visible", true)
            verify(button.enabled)
            compare(button.text, "Long HYPE")
            mouseClick(button)
            tryVerify(() => app.model.hasApproval, 20000)
            tryVerify(() => findChild(scene, "approvalSheet") !== null)
            const sheet = findChild(scene, "approvalSheet")
            tryCompare(sheet.review, "phase", "ready", 5000)
            compare(terminal.placing, false)  // the ticket stays editable while the user decides
            return sheet
        }

        function test_1_withoutAWalletItOffersToCreateOne() {
            tradeFixtures.setWallet(false)
            const scene = openPage()
            tryCompare(terminal, "submitFace", "wallet")
            const create = findChild(scene, "createWalletButton")
            verify(create.visible)
            compare(create.text, "Create a wallet to trade")
            compare(findChild(scene, "submitButton").visible, false)
            compare(findChild(scene, "checkingButton").visible, false)
            mouseClick(create)
            compare(app.model.route, "wallets")
            compare(app.model.tabRequest, "create")
        }

        function test_2_anUnreachableAccountOffersRetry() {
            tradeFixtures.setAccountDown(true)
            tradeFixtures.setWallet(true)
            const scene = openPage()
            tryCompare(terminal, "submitFace", "unreachable", 20000)
            const checking = findChild(scene, "checkingButton")
            verify(checking.visible)
            compare(checking.enabled, false)
            compare(checking.text, "Couldn't reach Hyperliquid")
            compare(findChild(checking, "submitSpinner").visible, false)
            const retry = findChild(scene, "retryAccount")
            verify(retry.visible)
            tradeFixtures.setAccountDown(false)
            // A press while the failed read is still finishing joins it; Retry is pressed again
            // until a read of its own goes through.
            const reads = tradeFixtures.accountReads()
            for (let i = 0; i < 60 && terminal.submitFace === "unreachable"; ++i) {
                mouseClick(retry)
                wait(500)
            }
            verify(tradeFixtures.accountReads() > reads)
            tryCompare(terminal, "submitFace", "ready", 20000)
            compare(findChild(scene, "balanceText").text, "$1,000.00 available on Hyperliquid")
            verify(findChild(scene, "depositLink").visible)
        }

        function test_3_tooLittleFreeMarginAsksForADeposit() {
            tradeFixtures.setWallet(true)
            tradeFixtures.setAccount(120, 20)
            const scene = openPage()
            // The block reads the account as it appears and fits the margin to the $20 free.
            tryCompare(terminal, "margin", 20, 20000)
            compare(terminal.submitFace, "ready")
            terminal.margin = 50
            compare(terminal.submitFace, "deposit")
            const deposit = findChild(scene, "depositButton")
            verify(deposit.visible)
            compare(deposit.text, "Deposit USDC to trade")
            compare(findChild(scene, "depositNote").text,
                    "You have $120.00 on Hyperliquid, $20.00 of it free; the rest is backing your open position. Close it to trade with the full balance, or deposit more.")
            mouseClick(deposit)
            compare(tradeFixtures.fundGoal(), "hyperliquid")
        }

        function test_4_aMarketLongIsApprovedAndConfirmedInPlace() {
            tradeFixtures.setWallet(true)
            const scene = openPage()
            tryCompare(terminal, "submitFace", "ready", 20000)
            fillLong("Market")
            const sheet = submitAndOpenSheet(scene)
            compare(sheet.review.kind, "Hyperliquid order")
            compare(sheet.review.title, "Long HYPE")

            // A wrong password: nothing is sent and the sheet stays with the vault's sentence.
            sheet.review.approve()
            tryVerify(() => app.passwords.open, 5000)
            compare(app.passwords.reason, "Long 12.5 HYPE on Hyperliquid at 5x")
            app.passwords.answer("wrong")
            tryCompare(sheet.review, "phase", "ready", 5000)
            verify(sheet.review.failure.length > 0)
            compare(tradeFixtures.ordersPosted(), 0)
            compare(terminal.done.id, undefined)

            // The right one places it; the sheet closes and the result shows under the ticket.
            const reads = tradeFixtures.accountReads()
            sheet.review.approve()
            tryVerify(() => app.passwords.open, 5000)
            app.passwords.answer("correct horse")
            tryCompare(sheet.review, "phase", "done", 10000)
            compare(sheet.review.resultLine, "Filled 12.5 at $40.1")
            compare(tradeFixtures.ordersPosted(), 1)
            tryVerify(() => !app.model.hasApproval, 5000)
            tryCompare(terminal, "submitFace", "done")
            const shownAt = Date.now()
            const result = findChild(scene, "formResult")
            tryCompare(result, "active", true)
            compare(findChild(result.item, "doneTitle").text, "Long HYPE 12.5 placed")
            compare(findChild(result.item, "doneNote").text, "Your position updates below")
            compare(findChild(scene, "submitButton").visible, false)
            // The account is read at once and again 2 s later.
            tryVerify(() => tradeFixtures.accountReads() >= reads + 2, 6000)
            // The row goes after about 2.85 s and the button comes back.
            tryVerify(() => terminal.done.id === undefined, 6000)
            verify(Date.now() - shownAt >= 2400, "shown for " + (Date.now() - shownAt) + " ms")
            compare(result.active, false)
            tryCompare(findChild(scene, "submitButton"), "visible", true)
        }

        function test_5_aLimitOrderRests() {
            tradeFixtures.setWallet(true)
            tradeFixtures.setOrderAnswer("resting")
            const scene = openPage()
            tryCompare(terminal, "submitFace", "ready", 20000)
            fillLong("Limit", "39")
            const sheet = submitAndOpenSheet(scene)
            const posted = tradeFixtures.ordersPosted()
            sheet.review.approve()
            tryVerify(() => app.passwords.open, 5000)
            app.passwords.answer("correct horse")
            tryCompare(sheet.review, "phase", "done", 10000)
            compare(sheet.review.resultLine, "Order placed")
            compare(tradeFixtures.ordersPosted(), posted + 1)
            tryVerify(() => !app.model.hasApproval, 5000)
            tryCompare(terminal, "submitFace", "done")
            const result = findChild(scene, "formResult")
            tryCompare(result, "active", true)
            compare(findChild(result.item, "doneNote").text, "It waits at $39.00 until it fills")
        }

        function test_6_aDismissedReviewShowsNothing() {
            tradeFixtures.setWallet(true)
            const scene = openPage()
            tryCompare(terminal, "submitFace", "ready", 20000)
            fillLong("Market")
            const sheet = submitAndOpenSheet(scene)
            const posted = tradeFixtures.ordersPosted()
            sheet.review.close()
            tryVerify(() => !app.model.hasApproval, 5000)
            wait(500)
            compare(terminal.done.id, undefined)
            compare(terminal.submitFace, "ready")
            compare(tradeFixtures.ordersPosted(), posted)
        }
    }
}
