import QtQuick
import QtTest
import Brisel

// The terminal's position panel on the Trade page, against local stand-ins of Hyperliquid's info
// and exchange endpoints and a wallet in a real key vault: a HYPE long with a take profit, a stop
// loss and a limit order shows its card and the open-orders block; closing half opens the review,
// the password places it, the result shows in the panel and the account is read again; cancelling
// the limit order toasts and its row goes once the account no longer lists it.
Item {
    id: root
    width: 1200
    height: 1600

    Component {
        id: pageScene
        Item {
            width: 1200
            height: 1600
            TradePage {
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
        name: "PerpPositions"
        when: windowShown

        readonly property var app: tradeFixtures.app
        readonly property var terminal: app.tradePage.terminal

        function init() {
            tradeFixtures.setWallet(true)
            tradeFixtures.setPosition(10, 401.2)
            tradeFixtures.setOrders(true)
        }
        function cleanup() {
            if (app.passwords.open) app.passwords.cancel()
            tradeFixtures.resetOrders()
        }

        function openPage() {
            const scene = createTemporaryObject(pageScene, root)
            verify(scene)
            tryVerify(() => terminal.known && terminal.positionShown, 20000)
            return scene
        }

        function test_1_theCardAndTheOpenOrders() {
            const scene = openPage()
            const panel = findChild(scene, "positionPanel")
            verify(panel)
            compare(findChild(panel, "positionHeader").text, "Your HYPE position")
            const card = findChild(panel, "positionCard")
            verify(card.visible)
            compare(findChild(card, "cardSide").text, "Long 5x")
            compare(findChild(card, "cardMode").text, "HYPE, cross margin")
            compare(findChild(card, "cardPnl").text, "+$12.50")
            compare(findChild(card, "noProtection").visible, false)
            compare(terminal.positionCard.protections.map(p => p.kind).join(","), "Take profit,Stop loss")
            verify(findChild(panel, "openOrdersTitle").visible)
            const row = findChild(panel, "orderRow:13")
            verify(row)
            compare(findChild(row, "orderTitle").text, "Buy 10 HYPE")
            compare(findChild(row, "orderDetail").text, "Limit $37.50")
            compare(terminal.otherOrders.length, 1)
        }

        function test_2_closingHalfIsApprovedAndShownInThePanel() {
            const scene = openPage()
            const half = findChild(scene, "close:50%")
            verify(half)
            compare(half.Accessible.name, "Close 50 percent")
            mouseClick(half)
            tryVerify(() => app.model.hasApproval, 20000)
            verify(terminal.closing === null || terminal.closing === undefined)  // over once the review is open
            tryVerify(() => findChild(scene, "approvalSheet") !== null)
            const sheet = findChild(scene, "approvalSheet")
            tryCompare(sheet.review, "phase", "ready", 5000)
            compare(sheet.review.title, "Close 50% of HYPE long")
            const reads = tradeFixtures.accountReads()
            sheet.review.approve()
            tryVerify(() => app.passwords.open, 5000)
            compare(app.passwords.reason, "Close 5 HYPE on Hyperliquid")
            app.passwords.answer("correct horse")
            tryCompare(sheet.review, "phase", "done", 10000)
            compare(sheet.review.resultLine, "Filled 5 at $40.1")
            tryVerify(() => !app.model.hasApproval, 5000)
            tryCompare(terminal, "doneAt", "position")
            const result = findChild(scene, "positionResult")
            tryCompare(result, "active", true)
            compare(findChild(result.item, "doneTitle").text, "Closed 50% of HYPE")
            compare(findChild(result.item, "doneNote").text, "5 HYPE still open")
            // Not under the ticket: the submit button stays.
            compare(findChild(scene, "formResult").active, false)
            tryVerify(() => tradeFixtures.accountReads() >= reads + 2, 6000)
        }

        function test_3_cancellingTheLimitOrderToastsAndItsRowGoes() {
            const scene = openPage()
            const row = findChild(scene, "orderRow:13")
            verify(row)
            mouseClick(findChild(row, "cancelButton"))
            compare(terminal.cancelling.length, 1)
            tryVerify(() => app.passwords.open, 10000)
            compare(app.passwords.reason, "Cancel HYPE order")
            app.passwords.answer("correct horse")
            tryCompare(app.toasts, "text", "Order cancelled", 10000)
            tryVerify(() => terminal.cancelling.length === 0)
            compare(tradeFixtures.cancelsPosted(), 1)
            compare(terminal.positionError, "")
            tryVerify(() => findChild(scene, "orderRow:13") === null, 10000)
            compare(terminal.otherOrders.length, 0)
        }
    }
}
