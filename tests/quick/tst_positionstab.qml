import QtQuick
import QtTest
import Brisel

// The Trade page's Positions tab in the page area, against local stand-ins of Hyperliquid's info and
// exchange endpoints and a wallet in a real key vault: a request from another page lands on the tab
// and the summary shows; a position row opens its sheet, closing all of it there closes the sheet
// before the review comes up and the banner shows the result; an order is cancelled from its row;
// without a wallet only the block offering one shows; "Go to Markets" switches tabs.
Item {
    id: root
    width: 1200
    height: 1600

    Component {
        id: routeScene
        Item {
            width: 1200
            height: 1600
            RouteDetail {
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
        name: "PositionsTab"
        when: windowShown

        readonly property var app: tradeFixtures.app
        // Whether the sheet was still open when the review came up.
        property bool sheetOpenAtReview: false
        property var watched: null

        Connections {
            target: test.app.model
            function onApprovalChanged() { if (test.app.model.hasApproval && test.watched) test.sheetOpenAtReview = test.watched.sheetOpen }
        }

        function init() {
            tradeFixtures.setWallet(true)
            tradeFixtures.setAccount(1000, 800)
            tradeFixtures.setPosition(10, 401.2)
            tradeFixtures.setOrders(true)
            tradeFixtures.setOrderAnswer("filled")
            sheetOpenAtReview = false
            watched = null
        }
        function cleanup() {
            if (app.passwords.open) app.passwords.cancel()
            tradeFixtures.resetOrders()
            app.model.openPage("home", "")
        }

        // The page area on Earn, then the Trade page asked for on Positions, as another page asks.
        function openTab() {
            const scene = createTemporaryObject(routeScene, root)
            verify(scene)
            app.model.openPage("earn", "")
            app.model.openPage("trade", "positions")
            let tab = null
            tryVerify(() => (tab = findChild(scene, "tradePositions")) !== null, 5000)
            compare(app.model.tabRequest, "")
            watched = tab.positionsState
            return tab
        }

        function test_1_aRequestLandsOnTheTabAndTheSummaryShows() {
            const tab = openTab()
            const state = tab.positionsState
            tryVerify(() => state.positions.length === 1, 20000)
            compare(state.summary.map(s => s[1]).join(" "), "$1,000.00 $800.00 +$12.50")
            verify(findChild(tab, "positionsSummary").visible)
            verify(findChild(tab, "summaryExplorer").visible)
            verify(state.explorerLink.startsWith("https://app.hyperliquid.xyz/explorer/address/0x"))
            const row = findChild(tab, "positionRow:HYPE")
            verify(row)
            compare(findChild(row, "positionSide").text, "Long 5x")
            compare(findChild(row, "positionDetail").text, "10 at $38.50, liq. $31.40")
            compare(findChild(row, "positionPnl").text, "+$12.50")
            compare(findChild(row, "positionSub").text, "+15.58%")
            tryVerify(() => findChild(tab, "orderRow:13") !== null)
            compare(findChild(tab, "noOrders").visible, false)
            verify(findChild(tab, "solanaTokensSlot"))
            // Deposit opens the add-funds sheet for Hyperliquid.
            mouseClick(findChild(tab, "summaryDeposit"))
            compare(tradeFixtures.fundGoal(), "hyperliquid")
        }

        function test_2_closingAllInTheSheetClosesItBeforeTheReview() {
            const tab = openTab()
            const state = tab.positionsState
            tryVerify(() => findChild(tab, "positionRow:HYPE") !== null, 20000)
            mouseClick(findChild(tab, "positionRow:HYPE"))
            compare(state.open, "HYPE")
            const popup = findChild(tab, "positionSheetPopup")
            tryCompare(popup, "opened", true)
            const sheet = findChild(popup.contentItem, "positionSheet")
            verify(sheet)
            tryVerify(() => sheet.sheetState.hasPosition, 20000)
            mouseClick(findChild(sheet, "close:100%"))
            tryVerify(() => app.model.hasApproval, 20000)
            compare(sheetOpenAtReview, false)
            compare(state.sheetOpen, false)
            compare(popup.visible, false)
            const review = findChild(root, "approvalSheet").review
            tryCompare(review, "phase", "ready", 5000)
            compare(review.title, "Close HYPE long")
            review.approve()
            tryVerify(() => app.passwords.open, 5000)
            app.passwords.answer("correct horse")
            tryCompare(review, "phase", "done", 10000)
            tryVerify(() => state.done.title === "Closed HYPE 10", 10000)
            const banner = findChild(tab, "positionsDone")
            tryCompare(banner, "visible", true)
            compare(findChild(banner, "doneTitle").text, "Closed HYPE 10")
            // Once the account reads again the position is gone.
            tryVerify(() => state.positions.length === 0, 10000)
            compare(state.empty, "noPositions")
        }

        function test_3_anOrderIsCancelledFromItsRow() {
            const tab = openTab()
            const state = tab.positionsState
            let row = null
            tryVerify(() => (row = findChild(tab, "orderRow:13")) !== null, 20000)
            mouseClick(findChild(row, "cancelButton"))
            compare(state.cancelling.length, 1)
            verify(findChild(row, "cancelSpinner").visible)
            tryVerify(() => app.passwords.open, 10000)
            app.passwords.answer("correct horse")
            tryCompare(app.toasts, "text", "Order cancelled", 10000)
            tryCompare(state.cancelling, "length", 0)
            compare(state.error, "")
            compare(tradeFixtures.cancelsPosted(), 1)
            tryVerify(() => findChild(tab, "orderRow:13") === null, 10000)
        }

        function test_4_withoutAWalletOnlyTheBlockOfferingOne() {
            tradeFixtures.setWallet(false)
            const tab = openTab()
            const block = findChild(tab, "noWallet")
            tryCompare(block, "visible", true)
            compare(block.title, "No wallet yet")
            compare(findChild(tab, "positionsSummary").visible, false)
            compare(findChild(tab, "solanaSection").visible, false)
            mouseClick(findChild(block, "emptyAction"))
            compare(app.model.route, "wallets")
        }

        function test_5_goToMarketsSwitchesTabs() {
            tradeFixtures.setPosition(0, 0)
            tradeFixtures.setOrders(false)
            const tab = openTab()
            const state = tab.positionsState
            // A read begun before the change (the earlier tests' trades read the account again a
            // moment later) may still land with the old orders, and a load asked during it is that
            // read: ask again until one begun after the change has landed.
            tryVerify(() => {
                app.hyperliquid.load()
                return state.empty === "noPositions" && findChild(tab, "noOrders").visible
            }, 20000)
            const empty = findChild(tab, "positionsEmpty")
            compare(empty.title, "No open positions")
            mouseClick(findChild(empty, "emptyAction"))
            tryCompare(app.tradePage, "tab", "markets")
        }
    }
}
