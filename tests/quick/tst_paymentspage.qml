import QtQuick
import QtTest
import Brisel

// The Payments page in a window: scheduling a monthly payment, editing, pausing, resuming and
// deleting it; adding, editing and deleting a payee and scheduling a payment from its row; Pay now
// handing the stored payment to Send; the tab requests, Ctrl+Shift+N on every tab, and the compact
// layout below 640.
TestCase {
    id: test
    name: "PaymentsPage"
    when: windowShown
    width: 1000
    height: 900
    visible: true

    readonly property string evm: "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed"
    readonly property string evm2: "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359"

    Component {
        id: pageView
        PaymentsPage { width: 900; height: 880; app: testApp }
    }

    function init() {
        payFixtures.dropPrefill(testApp.wallets)
        payFixtures.setPayees(testApp.payments, [])
        payFixtures.setSchedule(testApp.payments, [])
        testApp.model.openPage("payments")
        testApp.model.takeTabRequest()
    }
    function cleanup() {
        payFixtures.setPayees(testApp.payments, [])
        payFixtures.setSchedule(testApp.payments, [])
    }

    function make(props) {
        const page = createTemporaryObject(pageView, test, props || {})
        waitForRendering(page)
        return page
    }
    function typeInto(field, text) {
        mouseClick(field)
        keySequence("Ctrl+A")
        keyClick(Qt.Key_Backspace)
        for (let i = 0; i < text.length; ++i) keyClick(text[i])
        wait(450)  // the next click is not taken for the second half of a double click
    }
    function rows(view, name) {
        const out = []
        const walk = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name && child.visible) out.push(child)
                else walk(child)
            }
        }
        walk(view)
        return out
    }
    // Opens a row's context menu (by a right click with `byClick`) and picks the item with this
    // objectName; false when that item is disabled.
    function pick(row, name, byClick) {
        if (byClick) {
            wait(450)  // past the double-click interval of the click before
            mouseClick(row, 20, row.height / 2, Qt.RightButton)
        } else {
            row.openMenu()
        }
        tryVerify(() => row.menu.opened)
        const item = menuItem(row, name)
        verify(item !== null, name)
        const enabled = item.enabled
        if (enabled) item.triggered()
        row.menu.close()
        tryVerify(() => !row.menu.visible)
        return enabled
    }
    // A click on a sheet's foot: a toast still showing over it (the test app's never go by
    // themselves) would take the click.
    function press(item) {
        testApp.toasts.dismiss()
        tap(item)
    }
    // A click that is never the second half of a double click.
    function tap(item) {
        wait(450)
        mouseClick(item)
    }
    function menuItem(row, name) {
        for (let i = 0; i < row.menu.count; ++i)
            if (row.menu.itemAt(i).objectName === name) return row.menu.itemAt(i)
        return null
    }

    function test_scheduleEditPauseResumeAndDeleteAPayment() {
        const page = make()
        const tab = findChild(page, "paySchedule")
        verify(findChild(tab, "scheduleEmpty").visible)
        verify(!findChild(tab, "scheduleCards").visible)

        // The empty state's button opens a new payment: monthly, in USDC, from tomorrow.
        mouseClick(findChild(tab, "scheduleFirst"))
        tryVerify(() => tab.newSheet.content !== null)
        let sheet = tab.newSheet.content
        compare(findChild(sheet, "paySheetTitle").text, "Schedule a payment")
        const main = findChild(sheet, "mainButton")
        compare(main.text, "Schedule")
        verify(!main.enabled)
        verify(!findChild(sheet, "payNowRow").visible)
        verify(!findChild(sheet, "deleteButton").visible)
        compare(sheet.form.repeats, "monthly")
        compare(sheet.form.token, "USDC")

        typeInto(findChild(sheet, "payeeField"), "Landlord")
        typeInto(findChild(sheet, "addrField"), "0xabc")
        compare(findChild(findChild(sheet, "addressNote"), "noteText").text, "That doesn't look like an address")
        typeInto(findChild(sheet, "addrField"), evm)
        verify(!findChild(sheet, "addressNote").visible)
        typeInto(findChild(sheet, "amountField"), "1,20")
        compare(findChild(findChild(sheet, "amountNote"), "noteText").text, "Use a dot for decimals, like 1.5")
        verify(!main.enabled)
        typeInto(findChild(sheet, "amountField"), "1,200.50")
        verify(main.enabled)

        // The date popover: a day picked closes it.
        mouseClick(findChild(sheet, "dateButton"))
        tryVerify(() => sheet.datePopover.opened)
        const cells = rows(findChild(sheet.datePopover.contentItem, "monthGrid"), "dayCell")
        verify(cells.length >= 28)
        const last = cells.filter(c => c.model.month === findChild(sheet.datePopover.contentItem, "monthGrid").month).pop()
        mouseClick(last)
        tryVerify(() => !sheet.datePopover.visible)
        compare(sheet.form.day, last.model.day)

        // Return saves only while saving is possible.
        keyClick(Qt.Key_Return)
        tryVerify(() => tab.newSheet.content === null)
        compare(testApp.payments.paymentCount, 1)
        verify(testApp.toasts.text.startsWith("Scheduled for "))
        compare(testApp.payments.payeeCount, 1)  // the new name became a payee
        tryVerify(() => findChild(tab, "scheduleCards").visible)
        let row = rows(tab, "scheduleRow")[0]
        compare(findChild(row, "rowPayee").text, "Landlord")
        compare(findChild(row, "rowAmount").text, "1,200.50 USDC")
        compare(findChild(row, "rowDetail").text, "Every month")

        // Edit: the title follows the name; Save keeps it in place.
        tap(row)
        tryVerify(() => tab.editSheet.content !== null)
        sheet = tab.editSheet.content
        compare(findChild(sheet, "paySheetTitle").text, "Landlord")
        compare(findChild(sheet, "mainButton").text, "Save")
        verify(findChild(sheet, "payNowButton").enabled)
        typeInto(findChild(sheet, "noteField"), "Rent")
        verify(!findChild(sheet, "payNowButton").enabled, "Pay now waits for the change to be saved")
        press(findChild(sheet, "mainButton"))
        tryVerify(() => tab.editSheet.content === null)
        compare(testApp.toasts.text, "Saved")
        row = rows(tab, "scheduleRow")[0]
        compare(findChild(row, "rowDetail").text, "Rent, Every month")

        // Pause and resume from the row's menu: dimmed, "Paused", no Pay now; no toast.
        verify(pick(row, "menuPause"))
        compare(payFixtures.payment(testApp.payments, 0).paused, true)
        row = rows(tab, "scheduleRow")[0]
        compare(findChild(row, "rowWhen").text, "Paused")
        compare(findChild(row, "rowWhen").color, Theme.amber)
        row.openMenu()
        tryVerify(() => row.menu.opened)
        verify(!menuItem(row, "menuPayNow").visible)
        compare(menuItem(row, "menuPause").text, "Resume")
        row.menu.close()
        verify(pick(row, "menuPause"))
        compare(payFixtures.payment(testApp.payments, 0).paused, false)

        // Pause in the sheet keeps it open and toasts; Delete closes it.
        row = rows(tab, "scheduleRow")[0]
        tap(row)
        tryVerify(() => tab.editSheet.content !== null)
        sheet = tab.editSheet.content
        press(findChild(sheet, "pauseButton"))
        compare(testApp.toasts.text, "Paused")
        compare(findChild(sheet, "pauseButton").text, "Resume")
        press(findChild(sheet, "pauseButton"))
        compare(testApp.toasts.text, "Resumed")
        press(findChild(sheet, "deleteButton"))
        tryVerify(() => tab.editSheet.content === null)
        compare(testApp.toasts.text, "Payment deleted")
        compare(testApp.payments.paymentCount, 0)
        tryVerify(() => findChild(tab, "scheduleEmpty").visible)
    }

    function test_payNowHandsTheStoredPaymentToSend() {
        payFixtures.setSchedule(testApp.payments, [
            { payee: "Gym", addr: evm, amount: 40, days: 3, repeats: "weekly" },
            { payee: "Nobody", addr: "", amount: 5, days: 1 },
            { payee: "Free", addr: evm, amount: 0, days: 2 }])
        const page = make()
        const tab = findChild(page, "paySchedule")
        const list = rows(tab, "scheduleRow")
        compare(list.length, 3)
        compare(findChild(list[0], "rowPayee").text, "Nobody")
        verify(!pick(list[0], "menuPayNow"), "no address: Pay now is off")
        verify(!pick(list[1], "menuPayNow"), "nothing to pay: Pay now is off")
        const before = payFixtures.payment(testApp.payments, 2).daysAhead
        verify(pick(list[2], "menuPayNow"))
        compare(testApp.model.route, "wallets")
        const prefill = payFixtures.prefill(testApp.wallets)
        compare(prefill.address, evm)
        compare(prefill.amount, "40")
        compare(prefill.token, "USDC")
        compare(prefill.callback, true)
        // Another amount leaves it due; the asked-for send moves it a week on.
        payFixtures.reportSent(testApp.wallets, evm, "41", "USDC")
        compare(payFixtures.payment(testApp.payments, 2).daysAhead, before)
        payFixtures.reportSent(testApp.wallets, evm, "40", "USDC")
        tryCompare(testApp.payments.upcomingList, "count", 3)
        compare(payFixtures.payment(testApp.payments, 2).daysAhead, before + 7)
    }

    function test_addEditDeleteAPayeeAndScheduleFromItsRow() {
        const page = make({ tab: "payees" })
        const tab = findChild(page, "payPayees")
        verify(findChild(tab, "payeesEmpty").visible)
        compare(page.tabs[1][1], "Payees")
        mouseClick(findChild(tab, "addFirstPayee"))
        tryVerify(() => tab.addSheet.content !== null)
        let sheet = tab.addSheet.content
        compare(findChild(sheet, "paySheetTitle").text, "Add payee")
        compare(findChild(sheet, "mainButton").text, "Add")
        verify(!findChild(sheet, "mainButton").enabled)
        typeInto(findChild(sheet, "nameField"), " Landlord ")
        typeInto(findChild(sheet, "addrField"), "Rent.ETH")
        compare(findChild(findChild(sheet, "storageNote"), "noteText").text, "Saved on this device.")
        keyClick(Qt.Key_Return)
        tryVerify(() => tab.addSheet.content === null)
        compare(testApp.toasts.text, "Landlord added")
        compare(page.tabs[1][1], "Payees 1")
        tryVerify(() => findChild(tab, "payeeList").visible)
        let row = rows(tab, "payeeRow")[0]
        compare(findChild(row, "rowAddr").text, "rent.eth")

        // Schedule a payment from the row: a new one, linked, once, the amount empty.
        verify(pick(row, "menuSchedule"))
        tryVerify(() => tab.scheduleSheet.content !== null)
        sheet = tab.scheduleSheet.content
        compare(findChild(sheet, "paySheetTitle").text, "Schedule a payment")
        compare(sheet.form.payee, "Landlord")
        compare(sheet.form.addr, "rent.eth")
        compare(sheet.form.repeats, "once")
        compare(sheet.form.amount, "")
        typeInto(findChild(sheet, "amountField"), "900")
        press(findChild(sheet, "mainButton"))
        tryVerify(() => tab.scheduleSheet.content === null)
        compare(payFixtures.payment(testApp.payments, 0).linked, true)
        compare(testApp.payments.payeeCount, 1)

        // Edit: the linked note, a new address; the payment follows.
        row = rows(tab, "payeeRow")[0]
        tap(row)
        tryVerify(() => tab.editSheet.content !== null)
        sheet = tab.editSheet.content
        compare(findChild(findChild(sheet, "linkedNote"), "noteText").text,
                "1 scheduled payment uses this payee and follows your changes.")
        typeInto(findChild(sheet, "addrField"), evm2)
        press(findChild(sheet, "mainButton"))
        tryVerify(() => tab.editSheet.content === null)
        compare(testApp.toasts.text, "Saved")
        compare(payFixtures.payment(testApp.payments, 0).addr, evm2)

        // Copy address puts it on the clipboard; Delete removes the row and keeps the payment.
        row = rows(tab, "payeeRow")[0]
        verify(pick(row, "menuCopy", true))  // the menu opens on a right click
        compare(Ui.pasteText(), evm2)
        verify(pick(rows(tab, "payeeRow")[0], "menuDelete"))
        tryVerify(() => findChild(tab, "payeesEmpty").visible)
        compare(page.tabs[1][1], "Payees")
        compare(testApp.payments.paymentCount, 1)
    }

    function test_tabRequests_data() {
        return [
            { tag: "schedule", request: "schedule", tab: "schedule", cleared: true },
            { tag: "payees", request: "payees", tab: "payees", cleared: true },
            { tag: "transfer", request: "transfer", tab: "transfer", cleared: true },
            { tag: "apis", request: "apis", tab: "apis", cleared: true },
            { tag: "wrong case", request: "Transfer", tab: "schedule", cleared: false },
            { tag: "another word", request: "send", tab: "schedule", cleared: false },
        ]
    }
    function test_tabRequests(data) {
        testApp.model.openPage("payments", data.request)
        const page = make()
        compare(page.tab, data.tab)
        compare(testApp.model.tabRequest, data.cleared ? "" : data.request)
        const shown = { schedule: "paySchedule", payees: "payPayees", transfer: "payTransfer", apis: "payApis" }
        verify(findChild(page, shown[data.tab]) !== null)
        if (data.tab === "transfer") verify(findChild(page, "payTransfer").width <= 560)
        if (data.tab === "apis") {
            page.tab = "payees"
            tryVerify(() => findChild(page, "payApis") === null)
        }
        testApp.model.takeTabRequest()
    }

    // The services catalogue has its own tab: a click on it shows the catalogue, and its "Explore
    // more services" opens the sheet of further services.
    function test_theServicesTabIsClickedOpen() {
        const page = make()
        compare(page.tabs.map(pair => pair[0]), ["schedule", "payees", "transfer", "apis"])
        compare(page.tabs[3][1], "Services")
        const tabs = findChild(page, "pageTabs")
        verify(tabs.visible)
        mouseClick(tabs.tabItem(3))
        compare(page.tab, "apis")
        tryVerify(() => findChild(page, "payApis") !== null)
        const catalog = findChild(page, "payApis")
        tryVerify(() => findChild(catalog, "catalogRow") !== null)
        const more = findChild(catalog, "exploreMore")
        verify(more !== null)
        compare(more.text, "Explore more services")
        mouseClick(more)
        const popup = findChild(catalog, "exploreSheet")
        tryCompare(popup, "opened", true)
        tryVerify(() => findChild(popup.contentItem, "exploreRow") !== null)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        mouseClick(tabs.tabItem(0))
        compare(page.tab, "schedule")
    }

    function test_ctrlShiftNOnEveryTab_data() {
        return ["schedule", "payees", "transfer", "apis"].map(tab => ({ tag: tab, tab: tab }))
    }
    function test_ctrlShiftNOnEveryTab(data) {
        const page = make({ tab: data.tab })
        keySequence("Ctrl+Shift+N")
        tryVerify(() => page.newSheet.content !== null)
        compare(findChild(page.newSheet.content, "paySheetTitle").text, "Schedule a payment")
        keyClick(Qt.Key_Escape)
        tryVerify(() => page.newSheet.content === null)
        verify(!page.newPayment)
    }

    function test_compactBelow640() {
        payFixtures.setSchedule(testApp.payments, [{ payee: "Gym", addr: evm, amount: 40, days: 3 }])
        const page = make({ width: 639.5 })
        verify(page.compact)
        const tab = findChild(page, "paySchedule")
        verify(tab.compact)
        verify(findChild(tab, "stackedCards").visible)
        page.width = 640
        verify(!page.compact)
        verify(!tab.compact)
        verify(findChild(tab, "wideCards").visible)
        const next7 = findChild(tab, "next7Card")
        const status = findChild(tab, "statusCard")
        waitForRendering(page)
        compare(next7.height, status.height)
    }
}
