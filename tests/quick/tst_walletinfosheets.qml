import QtQuick
import QtQuick.Templates as T
import QtTest
import Brisel

// The Wallets page's history, activity and token sheets: an entry of the history opens in place and
// Back returns to the list with its network kept; Copy hash puts the whole hash on the clipboard;
// each of the token sheet's actions goes to the page's handler with its word.
TestCase {
    id: test
    name: "WalletInfoSheets"
    when: windowShown
    width: 1100
    height: 900
    visible: true

    readonly property string hash: "0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060"

    Component {
        id: pageView
        Item {
            property alias page: page
            width: 1100
            height: 900
            WalletsPage { id: page; anchors.fill: parent; app: testApp }
        }
    }

    function overlayChild(name) { return findChild(test.T.Overlay.overlay, name) }
    function showPage() {
        testApp.model.openPage("wallets", "tokens")
        const view = createTemporaryObject(pageView, test)
        tryVerify(() => findChild(view.page, "allWallets") !== null)
        return view
    }

    function test_historyToDetailAndBackKeepsTheNetwork() {
        activityFixtures.record("hist-base", "sent", "base", 1, -5, "Confirmed", 2, test.hash)
        activityFixtures.record("hist-eth", "received", "ethereum", 2, 7, "Pending", 3)
        const view = showPage()
        const state = view.page.pageModel
        state.ask("history", "")
        tryCompare(state, "sheetId", "history")
        const sheet = overlayChild("historySheet")
        verify(sheet !== null)
        compare(sheet.history.subtitle, "All wallets")
        tryVerify(() => sheet.history.rows.count >= 2)
        sheet.history.chainID = "base"
        compare(sheet.history.rows.count, 1)
        compare(sheet.history.countText, "1 recent")
        const row = findChild(sheet.current, "historyRow")
        verify(row !== null)
        row.tapped()
        compare(sheet.history.detailID, "hist-base")
        tryVerify(() => sheet.current && sheet.current.objectName === "activityDetailSheet")
        const detail = sheet.current
        compare(detail.detail.status, "Confirmed")
        compare(detail.hasBack, true)

        // Copy hash: the whole hash, and the notice.
        mouseClick(findChild(detail, "copyHash"))
        compare(Ui.clipboardText(), test.hash)
        detail.back()
        compare(sheet.history.detailID, "")
        tryVerify(() => sheet.current && sheet.current.objectName === "historyList")
        compare(sheet.history.chainID, "base")
        compare(findChild(sheet.current, "historyFilter").chainID, "base")
        state.dismissSheet()
    }

    function test_anActivityRowOfTheOverviewOpensItsDetailWithClose() {
        activityFixtures.record("one-row", "deposit", "solana", 1, 3, "Failed", 1)
        const view = showPage()
        const state = view.page.pageModel
        state.openActivity("one-row")
        tryCompare(state, "sheetActivity", "one-row")
        const detail = overlayChild("activityDetailSheet")
        verify(detail !== null)
        compare(detail.hasBack, false)
        compare(detail.detail.statusTone, -1)
        compare(findChild(detail, "copyHash").visible, false)
        compare(findChild(detail, "viewOnExplorer").enabled, false)
        state.dismissSheet()
    }

    function test_theTokenSheetsActionsGoToTheHandler() {
        const view = showPage()
        const state = view.page.pageModel
        for (const [word, next] of [["send", "send"], ["swap", "swap"], ["receive", ""]]) {
            state.dismissSheet()
            tryCompare(state, "sheetOpen", false)
            state.openToken("", "", "ETH")
            tryCompare(state, "sheetId", "token-ETH")
            const sheet = overlayChild("tokenSheet")
            verify(sheet !== null)
            compare(sheet.token.headline, "$12,600.00")
            compare(sheet.token.rows.length, 2)
            mouseClick(findChild(sheet, "token-" + word))
            // The handler closes the token sheet and hands over to the next one.
            tryCompare(state, "sheetId", next)
        }
        state.dismissSheet()
    }
}
