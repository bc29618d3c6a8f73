import QtQuick
import QtTest
import Brisel

// The position sheet against local stand-ins of Hyperliquid's info and exchange endpoints and a wallet
// in a real key vault: a HYPE long with a take profit, a stop loss and a limit order shows its figures
// with the funding paid since it opened, its protections and its other orders; closing all of it is
// reviewed, the password places it, the opener gets the result and, once the account reads again,
// the sheet shows the closed state. Cancelling from the sheet toasts, and its Done dismisses it.
Item {
    id: root
    width: 1000
    height: 1000

    Component {
        id: sheetScene
        Item {
            id: scene
            width: 1000
            height: 1000
            property alias sheet: positionSheet
            ApprovalHost {
                id: approvals
                model: tradeFixtures.app.model
            }
            PerpPositionSheet {
                id: positionSheet
                objectName: "positionSheet"
                height: 900
                app: tradeFixtures.app
                host: approvals
                coin: "HYPE"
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

    SignalSpy { id: doneSpy; signalName: "done" }
    SignalSpy { id: dismissSpy; signalName: "dismiss" }

    TestCase {
        id: test
        name: "PerpPositionSheet"
        when: windowShown

        readonly property var app: tradeFixtures.app

        function init() {
            tradeFixtures.setWallet(true)
            tradeFixtures.setPosition(10, 401.2)
            tradeFixtures.setOrders(true)
            tradeFixtures.setFunding(1.84)
            tradeFixtures.setOrderAnswer("filled")
        }
        function cleanup() {
            if (app.passwords.open) app.passwords.cancel()
            tradeFixtures.setFunding(undefined)
            tradeFixtures.resetOrders()
        }

        // The sheet over an account read afresh (the sheet never reads the account itself).
        function openSheet() {
            const scene = createTemporaryObject(sheetScene, root)
            verify(scene)
            doneSpy.target = scene.sheet
            doneSpy.clear()
            dismissSpy.target = scene.sheet
            dismissSpy.clear()
            app.hyperliquid.load()
            tryVerify(() => scene.sheet.sheetState.hasPosition, 20000)
            tryCompare(findChild(scene.sheet, "sheetDetails"), "opacity", 1)  // faded in
            return scene
        }
        function stat(scene, label) {
            return findChild(scene.sheet, "stat:" + label).text
        }

        function test_1_theDetailsWithTheirFunding() {
            const scene = openSheet()
            compare(findChild(scene.sheet, "sheetTitle").text, "HYPE perp")
            compare(findChild(scene.sheet, "sheetSubtitle").text, "Long 5x, cross on Hyperliquid")
            compare(findChild(scene.sheet, "sheetPnl").text, "+$12.50")
            compare(findChild(scene.sheet, "sheetReturn").text, "+15.58% of the margin it uses")
            tryCompare(findChild(scene.sheet, "stat:Funding since open"), "text", "Paid $1.84", 20000)
            compare(stat(scene, "Notional"), "$401.20")
            compare(stat(scene, "ROE"), "+10%")
            tryCompare(findChild(scene.sheet, "stat:Funding / h"), "text", "0.0013%", 20000)
            compare(findChild(scene.sheet, "fundingLine").text,
                    "At the current rate you pay about $0.01 an hour in funding.")
            verify(findChild(scene.sheet, "protectionRow:11"))
            verify(findChild(scene.sheet, "protectionRow:12"))
            compare(findChild(scene.sheet, "noProtections").visible, false)
            verify(findChild(scene.sheet, "ordersSection").visible)
            compare(findChild(scene.sheet, "ordersSection").title, "Open HYPE orders")
            tryVerify(() => findChild(scene.sheet, "orderRow:13") !== null)
            verify(findChild(scene.sheet, "explorerLink").visible)
            verify(scene.sheet.sheetState.explorerLink.startsWith("https://app.hyperliquid.xyz/explorer/address/0x"))
            compare(findChild(scene.sheet, "sheetClosed").visible, false)
        }

        function test_2_closingAllOfItEndsInTheClosedState() {
            const scene = openSheet()
            const all = findChild(scene.sheet, "close:100%")
            verify(all)
            mouseClick(all)
            mouseClick(findChild(scene.sheet, "close:25%"))  // a second press while one runs: nothing
            tryVerify(() => app.model.hasApproval, 20000)
            const review = findChild(scene, "approvalSheet").review
            tryCompare(review, "phase", "ready", 5000)
            compare(review.title, "Close HYPE long")
            review.approve()
            tryVerify(() => app.passwords.open, 5000)
            app.passwords.answer("correct horse")
            tryCompare(review, "phase", "done", 10000)
            compare(tradeFixtures.ordersPosted(), 1)
            tryCompare(doneSpy, "count", 1, 10000)
            compare(doneSpy.signalArguments[0][0], "Closed HYPE 10")
            // The account reads again after the trade: no position, the closed state.
            tryVerify(() => !scene.sheet.sheetState.hasPosition, 10000)
            const closed = findChild(scene.sheet, "sheetClosed")
            tryCompare(closed, "visible", true)
            compare(closed.title, "No open HYPE position")
            compare(findChild(scene.sheet, "sheetSubtitle").text, "Hyperliquid")
            mouseClick(findChild(closed, "emptyAction"))
            compare(dismissSpy.count, 1)
        }

        function test_3_cancellingAStopLossToasts() {
            const scene = openSheet()
            const row = findChild(scene.sheet, "protectionRow:12")
            verify(row)
            const button = findChild(row, "cancelButton")
            mouseClick(button)
            compare(scene.sheet.sheetState.cancelling.length, 1)
            tryVerify(() => app.passwords.open, 10000)
            app.passwords.answer("correct horse")
            tryCompare(app.toasts, "text", "Stop loss cancelled", 10000)
            tryCompare(scene.sheet.sheetState.cancelling, "length", 0)
            compare(scene.sheet.sheetState.error, "")
        }
    }
}
