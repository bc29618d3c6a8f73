import QtQuick
import QtTest
import Brisel

// The writes the window starts, on a disk that takes no more bytes: the app keeps running, the save
// toast shows, and what the view shows stays what is stored; with room again the same write works.
TestCase {
    id: test
    name: "SaveToast"
    when: windowShown
    visible: true
    width: 640
    height: 720

    readonly property string saveText: "Couldn't save your changes. Check free space on this device."

    Component {
        id: homePane
        HomeCardsPane { width: 560; app: savingApp }
    }
    Component {
        id: sitesPane
        ConnectedSitesPane { width: 560; app: savingApp }
    }

    Component {
        id: payeeForm
        PayeeForm { payments: savingApp.payments; model: savingApp.model }
    }

    function init() {
        if (!savingFixtures.ready())
            skip("no way to make a folder refuse writes here")
        savingFixtures.drain()
        savingApp.toasts.dismiss()
    }
    function cleanup() {
        savingFixtures.drain()
        savingApp.toasts.dismiss()
    }

    function expectSaveToast() {
        tryCompare(savingApp.toasts, "text", saveText)
        compare(savingApp.toasts.kind, "error")
        savingApp.toasts.dismiss()
    }

    function test_aHomeSwitchThatCannotBeStoredGoesBack_data() {
        return [
            { tag: "Balance", name: "balanceSwitch", property: "showBalance" },
            { tag: "Markets", name: "marketsSwitch", property: "showMarkets" },
            { tag: "Today", name: "todaySwitch", property: "showToday" },
        ]
    }
    function test_aHomeSwitchThatCannotBeStoredGoesBack(data) {
        const pane = createTemporaryObject(homePane, test)
        const toggle = findChild(pane, data.name)
        const before = savingApp.homeSettings[data.property]
        compare(toggle.checked, before)
        savingFixtures.fill()
        mouseClick(toggle)
        expectSaveToast()
        compare(savingApp.homeSettings[data.property], before)
        tryCompare(toggle, "checked", before)
        savingFixtures.drain()
        mouseClick(toggle)
        compare(savingApp.homeSettings[data.property], !before)
        compare(toggle.checked, !before)
        compare(savingApp.toasts.text, "")
        mouseClick(toggle)  // as it was, for the next row
        compare(savingApp.homeSettings[data.property], before)
    }

    function test_aCardStyleThatCannotBeStoredStaysAsStored() {
        const before = savingApp.homeSettings.marketStyle
        const other = savingApp.homeSettings.marketStyles.find(s => s.raw !== before).raw
        savingFixtures.fill()
        savingApp.homeSettings.marketStyle = other
        expectSaveToast()
        compare(savingApp.homeSettings.marketStyle, before)
        savingFixtures.drain()
        savingApp.homeSettings.marketStyle = other
        compare(savingApp.homeSettings.marketStyle, other)
        savingApp.homeSettings.marketStyle = before
    }

    function test_yourSitesThatCannotBeStoredStayAsStored() {
        const sites = savingApp.savedSites
        const count = sites.count
        savingFixtures.fill()
        sites.add("https://full.example/page", "")
        expectSaveToast()
        compare(sites.count, count)
        verify(!sites.contains("https://full.example"))
        savingFixtures.drain()
        sites.add("https://full.example/page", "")
        verify(sites.contains("https://full.example"))
        savingFixtures.fill()
        sites.remove("https://full.example")
        expectSaveToast()
        verify(sites.contains("https://full.example"))
        savingFixtures.drain()
        sites.remove("https://full.example")
        verify(!sites.contains("https://full.example"))
    }

    function test_theChatModeThatCannotBeStoredStaysAsStored() {
        const before = savingApp.cloud.cloudMode
        savingFixtures.fill()
        savingApp.cloud.cloudMode = !before
        expectSaveToast()
        compare(savingApp.cloud.cloudMode, before)
    }

    function test_aSidebarWidthThatCannotBeStoredSaysSo() {
        savingFixtures.fill()
        savingApp.sidebarWidth.drag(271)
        savingApp.sidebarWidth.keep()
        expectSaveToast()
        savingFixtures.drain()
        savingApp.sidebarWidth.keep()
        compare(savingApp.toasts.text, "")
    }

    // A disconnect that cannot be written is not shown as done: the row says so and offers Retry,
    // which writes it once the disk has room.
    function test_anUnsavedDisconnectOffersRetry() {
        savingFixtures.connectSite("https://dapp.example")
        const pane = createTemporaryObject(sitesPane, test)
        tryCompare(savingApp.connectedSites, "count", 1)
        savingFixtures.fill()
        mouseClick(findChild(pane, "disconnectSite"))
        expectSaveToast()
        const retry = findChild(pane, "retryDisconnect")
        verify(retry)
        compare(retry.text, "Retry")
        compare(savingApp.connectedSites.count, 1)
        mouseClick(retry)
        expectSaveToast()
        savingFixtures.drain()
        mouseClick(findChild(pane, "retryDisconnect"))
        tryCompare(savingApp.toasts, "text", "Disconnected dapp.example")
        tryCompare(savingApp.connectedSites, "count", 0)
    }

    // A payee that cannot be written is neither added nor removed, and never announced as done.
    function test_aPayeeThatCannotBeStoredStaysAsStored() {
        const form = createTemporaryObject(payeeForm, test)
        const count = savingApp.payments.payeeCount
        form.startNew()
        form.name = "Landlord"
        form.addr = "0x52908400098527886E0F7030069857D2E4169EE7"
        verify(form.valid)
        savingFixtures.fill()
        verify(!form.save())
        expectSaveToast()
        compare(savingApp.payments.payeeCount, count)
        savingFixtures.drain()
        verify(form.save())
        compare(savingApp.payments.payeeCount, count + 1)
        compare(savingApp.toasts.text, "Landlord added")
        savingApp.toasts.dismiss()
        savingFixtures.fill()
        verify(!form.remove())
        expectSaveToast()
        compare(savingApp.payments.payeeCount, count + 1)
        savingFixtures.drain()
        verify(form.remove())
        compare(savingApp.payments.payeeCount, count)
    }

    // The perp market picked holds for this run when it cannot be kept.
    function test_aPickedMarketThatCannotBeStoredSaysSo() {
        const terminal = savingApp.tradePage.terminal
        const other = terminal.coin === "ETH" ? "BTC" : "ETH"
        savingFixtures.fill()
        terminal.pick(other)
        expectSaveToast()
        compare(terminal.coin, other)
        savingFixtures.drain()
        terminal.pick(other === "ETH" ? "BTC" : "ETH")
        compare(savingApp.toasts.text, "")
    }

    // The answer to the calendar question holds for this run when it cannot be kept.
    function test_aCalendarAnswerThatCannotBeStoredSaysSo() {
        const calendar = savingApp.calendar
        savingFixtures.fill()
        calendar.requestAccess()
        tryCompare(savingApp.consent, "open", true)
        savingApp.consent.answer(true)
        expectSaveToast()
        compare(calendar.access, 1)  // full
    }
}
