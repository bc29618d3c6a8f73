import QtQuick
import QtTest
import Brisel

// The sheet kit in a window: a sheet asks its page's host for approval, closes, and the approval
// sheet comes up about 0.45 s later; the follow-up runs once after an approval and never after a
// dismissal; the frame's count of open sheets never goes below 0; Escape goes Back, or closes a
// sheet with no step behind it; a long approval scrolls its body under fixed buttons; the wrapping
// row places its chips.
TestCase {
    id: test
    name: "SheetKit"
    when: windowShown
    width: 900
    height: 700
    visible: true

    property int followUps: 0

    // A page: its host, and whether one of its own sheets is open.
    Item {
        id: page
        property bool sheetShown: false
        ApprovalHost {
            id: host
            model: testApp.model
            sheetOpen: page.sheetShown
            onCloseSheets: page.sheetShown = false
        }
    }
    ApprovalLayer { id: approvals; anchors.fill: parent; app: testApp }

    // A money sheet: it gets the page's host, as popups do not see the page's context.
    Component {
        id: sendSheet
        SheetChrome {
            required property ApprovalHost host
            objectName: "sendSheet"
            title: "Send"
            app: testApp
            function review() { host.ask(sheetKit.approval("Send 5 USDC"), () => test.followUps += 1) }
        }
    }
    Component {
        id: backSheet
        SheetChrome { title: "Networks"; hasBack: true }
    }
    SignalSpy { id: backs; signalName: "back" }
    SignalSpy { id: dismissals; signalName: "dismiss" }
    Component { id: balanceCard; BalanceCard { width: 360 } }
    Component {
        id: growingPopup
        SheetPopup { contentItem: Rectangle { implicitWidth: 300; implicitHeight: 200 } }
    }

    function init() {
        followUps = 0
        sheetKit.dismiss(testApp.model)
        page.sheetShown = false
    }

    function test_aSheetAsksClosesAndTheApprovalFollows() {
        // The page builds its sheet with its host and counts it open.
        const sheet = sendSheet.createObject(page, { host: host })
        page.sheetShown = true
        const start = Date.now()
        sheet.review()
        compare(page.sheetShown, false)           // the page's sheets close at once
        verify(host.waiting)
        verify(!testApp.model.hasApproval)
        tryVerify(() => testApp.model.hasApproval, 3000)
        verify(Date.now() - start >= 430, "shown after " + (Date.now() - start) + " ms")
        verify(approvals.sheet !== null)
        compare(followUps, 0)
        sheetKit.carryOut(testApp.model)
        compare(followUps, 1)
        // Once: the next approval sheet closing runs it no more.
        sheet.review()
        tryVerify(() => testApp.model.hasApproval, 1000)
        sheetKit.dismiss(testApp.model)
        compare(followUps, 1)
        sheet.destroy()
    }

    function test_aDismissedApprovalRunsNoFollowUp() {
        const sheet = sendSheet.createObject(page, { host: host })
        sheet.review()
        tryVerify(() => testApp.model.hasApproval, 1000)
        sheetKit.dismiss(testApp.model)
        verify(!testApp.model.hasApproval)
        compare(followUps, 0)
        verify(!host.holdsFollowUp)
        sheet.destroy()
    }

    function test_theOpenSheetsCountNeverGoesBelowZero() {
        const before = testApp.toasts.sheetsOpen
        const sheet = sendSheet.createObject(page, { host: host })
        compare(testApp.toasts.sheetsOpen, before + 1)
        sheet.destroy()
        wait(0)
        compare(testApp.toasts.sheetsOpen, before)
        testApp.toasts.sheetClosed()
        testApp.toasts.sheetClosed()
        compare(testApp.toasts.sheetsOpen, 0)
    }

    function test_escapeGoesBackThenCloses() {
        const sheet = createTemporaryObject(backSheet, test, { width: 420 })
        backs.target = sheet
        backs.clear()
        sheet.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(backs.count, 1)
        verify(findChild(sheet, "sheetBack").visible)
        sheet.hasBack = false
        dismissals.target = sheet
        dismissals.clear()
        keyClick(Qt.Key_Escape)
        compare(backs.count, 1)
        // Without a step behind it, Escape closes the sheet.
        compare(dismissals.count, 1)
    }

    // A title too long for the window: the approval's body scrolls, and Cancel and Approve stay in
    // the sheet, on screen; Escape still closes it.
    function test_aLongApprovalScrollsItsBodyAndKeepsItsButtons() {
        host.ask(sheetKit.approval("Send 5 USDC from " + "Savings".repeat(400)), () => {})
        tryVerify(() => approvals.sheet !== null, 3000)
        const sheet = findChild(approvals, "approvalSheet")
        waitForRendering(sheet)
        verify(sheet.height <= approvals.height - 48, sheet.height)
        const body = findChild(sheet, "approvalBody")
        verify(body.flickable.contentHeight > body.height)
        verify(body.flickable.interactive)
        for (const name of ["cancelButton", "approveButton"]) {
            const button = findChild(sheet, name)
            const place = button.mapToItem(approvals, 0, 0)
            verify(place.y >= 0 && place.y + button.height <= approvals.height, name + " at " + place.y)
            verify(button.mapToItem(body, 0, 0).y >= body.height, name + " over the body")
        }
        verify(sheet.activeFocus)
        keyClick(Qt.Key_Escape)
        tryCompare(testApp.model, "hasApproval", false)
    }

    function test_theBodyGrowsToItsLimitAndTheFootRuleShowsOnlyWhenItScrolls() {
        const small = createTemporaryObject(backSheet, test, { width: 420 })
        const body = findChild(small, "sheetBody")
        compare(body.height, small.contentHeight)
        const tall = Qt.createQmlObject('import QtQuick; import QtQuick.Layouts; import Brisel; SheetChrome { title: "Tall"; width: 420; Rectangle { width: 10; height: 900 } foot: [WideButton { text: "Done"; Layout.fillWidth: true }] }', test)
        compare(findChild(tall, "sheetBody").height, 580)
        compare(findChild(tall, "sheetFootRule").opacity, 1)
        compare(findChild(small, "sheetFootRule").opacity, 0)
        tall.destroy()
    }

    Component {
        id: chips
        WrapRow {
            spacing: 8
            Rectangle { implicitWidth: 100; implicitHeight: 30 }
            Rectangle { implicitWidth: 100; implicitHeight: 30 }
            Rectangle { implicitWidth: 100; implicitHeight: 30 }
        }
    }

    function test_theWrappingRowPlacesItsChips() {
        // The row lays out before the next frame.
        const row = createTemporaryObject(chips, test)
        tryCompare(row, "implicitWidth", 316)
        row.width = 316
        tryCompare(row.children[2], "x", 216)
        compare(row.implicitHeight, 30)
        row.width = 315
        tryCompare(row.children[2], "y", 38)
        compare(row.children[2].x, 0)
        compare(row.implicitHeight, 68)
    }

    Component {
        id: chip
        SelectChip { text: "Base"; logo: "base" }
    }
    Component {
        id: unavailable
        NotYet {
            reason: "Coming soon"
            SelectChip { objectName: "inner"; text: "Later" }
        }
    }
    SignalSpy { id: clicks; signalName: "clicked" }

    function test_aChipRaisesItsActionAndKeepsNoSelectionOfItsOwn() {
        const c = createTemporaryObject(chip, test, { x: 10, y: 10 })
        clicks.target = c
        clicks.clear()
        mouseClick(c)
        compare(clicks.count, 1)
        verify(!c.on)
    }

    function test_aControlNotYetAvailableTakesNoClick() {
        const wrapper = createTemporaryObject(unavailable, test, { x: 10, y: 60 })
        const inner = findChild(wrapper, "inner")
        clicks.target = inner
        clicks.clear()
        mouseClick(inner)
        compare(clicks.count, 0)
        verify(!inner.enabled)
    }

    Component {
        id: token
        TokenLogo { size: 36 }
    }

    function test_theNetworkBadge_data() {
        return [{ tag: "a token on a network", symbol: "USDC", chain: "base", logo: "base", badge: true },
                { tag: "no network", symbol: "USDC", chain: "", logo: "", badge: false },
                { tag: "the network's own coin", symbol: "BASE", chain: "base", logo: "base", badge: false },
                { tag: "SOL on Solana", symbol: "SOL", chain: "solana", logo: "solana", badge: false }]
    }
    function test_theNetworkBadge(data) {
        const logo = createTemporaryObject(token, test, { symbol: data.symbol, chainId: data.chain, chainLogo: data.logo })
        compare(findChild(logo, "tokenBadge").visible, data.badge)
    }

    // A wallet name of any length stays on its one line in the card's head, short of its buttons.
    function test_aLongWalletNameIsCutShort() {
        const card = createTemporaryObject(balanceCard, test, { label: "Savings ".repeat(60) })
        const label = findChild(card, "balanceLabel")
        const refresh = findChild(card, "refreshBalances")
        verify(label.truncated)
        compare(label.lineCount, 1)
        verify(label.mapToItem(card, label.width, 0).x <= refresh.mapToItem(card, 0, 0).x)
    }

    // Open, a sheet keeps its top while notes come and go below, and the next opening centres it
    // again.
    function test_aSheetKeepsItsTopWhileItGrows() {
        const popup = createTemporaryObject(growingPopup, test)
        popup.open()
        tryCompare(popup, "opened", true)
        const space = popup.parent.height
        const top = popup.y
        compare(top, Math.round((space - 200) / 2))
        popup.contentItem.implicitHeight = 260
        compare(popup.y, top)
        popup.contentItem.implicitHeight = 120
        compare(popup.y, top)
        popup.close()
        tryCompare(popup, "opened", false)
        popup.contentItem.implicitHeight = 120
        popup.open()
        tryCompare(popup, "opened", true)
        compare(popup.y, Math.round((space - 120) / 2))
        popup.close()
    }
}
