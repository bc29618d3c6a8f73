import QtQuick
import QtTest
import Brisel

// The home page over app roots built as the window's: a chip sends its prompt (and nothing while a
// reply runs), the quick actions open the Wallets page with their request words and show Swap or
// Quote by the funds, the create card and the balance card's invitation ask for a new wallet, a
// task checks off and back, each hide button turns its switch off, and the page gives way to the
// chat once the thread has a message.
Item {
    id: root
    width: 1100
    height: 1400

    Component {
        id: page
        HomePage { width: 1100; height: 1400 }
    }
    Component {
        id: balanceCard
        HomeBalanceCard { width: 340; figure: "Unavailable"; count: "1 wallet" }
    }
    Component {
        id: detail
        RouteDetail { width: 1100; height: 1000 }
    }

    TestCase {
        name: "HomePage"
        when: windowShown

        function resetApp(app) {
            app.model.stopReply()
            app.model.newChat()
            app.model.openPage("home")
            app.homeSettings.showBalance = false
            app.homeSettings.showMarkets = true
            app.homeSettings.showToday = true
            app.toasts.dismiss()
        }
        function init() {
            for (const app of [testApp, chatApp, unloadedApp, calendarApp]) resetApp(app)
            calendarFixtures.setLocal(calendarApp.calendar, [])
        }
        function cleanupTestCase() { init() }

        function make(app, compact) {
            const made = createTemporaryObject(page, root, { app: app, compact: !!compact })
            verify(made.state !== null)
            return made
        }

        // An unavailable balance says which refused settings keep it so; a figure carries no note.
        function test_theBalanceCardNamesTheRefusedSettingsUnderUnavailable_data() {
            return [{ tag: "unavailable, refused", kind: "unavailable", note: "The setting brisel.market.prices isn't an http or https address. Correct it in the settings file and start Brisel again.", shown: true },
                    { tag: "unavailable, none refused", kind: "unavailable", note: "", shown: false },
                    { tag: "a figure", kind: "amount", note: "stale note", shown: false }]
        }
        function test_theBalanceCardNamesTheRefusedSettingsUnderUnavailable(data) {
            const card = createTemporaryObject(balanceCard, root, { kind: data.kind, note: data.note })
            const note = findChild(card, "balanceNote")
            compare(note.visible, data.shown)
            if (data.shown) {
                compare(note.text, data.note)
                verify(note.y > findChild(card, "balanceFigure").y)
            }
        }

        function test_aChipSendsItsPromptAndNothingWhileAReplyRuns() {
            const home = make(chatApp)
            const chip = findChild(home, "chip2")
            compare(chip.text, "Plan my week")
            mouseClick(chip)
            compare(cardFixtures.lastUserText(chatApp.model), "Help me plan my week. Ask me what I have on first.")
            verify(chatApp.model.busy)
            mouseClick(findChild(home, "chip0"))
            compare(cardFixtures.lastUserText(chatApp.model), "Help me plan my week. Ask me what I have on first.")
        }

        function test_theQuickActionsOpenTheWalletsPage_data() {
            return [
                { tag: "send", title: "Send" },
                { tag: "swap", title: "Swap" },
                { tag: "receive", title: "Receive" },
            ]
        }
        function test_theQuickActionsOpenTheWalletsPage(data) {
            // The test root's wallets hold ether on a main network.
            tryVerify(() => testApp.wallets.loaded)
            verify(testApp.wallets.hasFunds)
            const home = make(testApp)
            verify(!findChild(home, "createWalletCard").visible)
            const button = findChild(home, "walletAction_" + data.tag)
            verify(button !== null)
            compare(button.text, data.title)
            mouseClick(button)
            compare(testApp.model.route, "wallets")
            compare(testApp.model.tabRequest, data.tag)
        }

        function test_withoutFundsTheMiddleButtonAsksForAQuote() {
            // Its first load never ends: no funds, and the quick actions rather than the create card.
            const home = make(unloadedApp)
            verify(!unloadedApp.wallets.loaded)
            verify(findChild(home, "walletActions").visible)
            verify(findChild(home, "walletAction_swap") === null)
            mouseClick(findChild(home, "walletAction_quote"))
            compare(unloadedApp.model.route, "wallets")
            compare(unloadedApp.model.tabRequest, "quote")
        }

        function test_theCreateCardAsksForANewWallet() {
            const home = make(chatApp)
            // The page's own first load: the chat root has no wallet.
            tryVerify(() => chatApp.wallets.loaded)
            const card = findChild(home, "createWalletCard")
            tryVerify(() => card.visible)
            verify(!findChild(home, "walletActions").visible)
            mouseClick(card, 30, card.height / 2)
            compare(chatApp.model.route, "wallets")
            compare(chatApp.model.tabRequest, "create")
        }

        function test_theBalanceCardsInvitationAsksForANewWallet() {
            // A chat project of no known name keeps the balance card, which invites to a wallet.
            chatApp.homeSettings.showBalance = true
            chatApp.model.newChatInProject("Somewhere")
            const home = make(chatApp)
            tryVerify(() => chatApp.wallets.loaded)
            const card = findChild(home, "homeBalanceCard")
            tryVerify(() => card !== null && card.visible)
            const button = findChild(card, "createWallet")
            tryVerify(() => button.visible)
            mouseClick(button)
            compare(chatApp.model.route, "wallets")
            compare(chatApp.model.tabRequest, "create")
        }

        function test_theBalanceCardShowsTheTotalAndOpensTheWallets() {
            tryVerify(() => testApp.wallets.loaded)
            testApp.homeSettings.showBalance = true
            const home = make(testApp)
            const card = findChild(home, "homeBalanceCard")
            tryVerify(() => card !== null && card.height > 40)
            compare(findChild(card, "balanceFigure").text, "$12,600")
            compare(findChild(card, "walletCount").text, "2 wallets")
            mouseClick(findChild(card, "balanceOpen"))
            compare(testApp.model.route, "wallets")
            compare(testApp.model.tabRequest, "")
        }

        function test_aTaskChecksOffAndBack() {
            calendarFixtures.setLocal(calendarApp.calendar, [
                { id: 7, t: "Water the plants", day: 2, time: 545, status: "doing" },
                { id: 8, t: "Call the bank", day: 2 },
            ])
            const home = make(calendarApp)
            const task = findChild(home, "task_7")
            tryVerify(() => task !== null && task.height > 0)
            const check = findChild(task, "taskCheck")
            compare(check.Accessible.name, "Mark done")
            mouseClick(check)
            compare(calendarFixtures.status(calendarApp.calendar, 7), "done")
            tryCompare(check.Accessible, "name", "Mark not done")
            mouseClick(check)
            compare(calendarFixtures.status(calendarApp.calendar, 7), "todo")
            // A click on the row: a task with no project and no page opens the calendar.
            mouseClick(findChild(findChild(home, "task_8"), "taskOpen"))
            compare(calendarApp.model.route, "calendar")
        }

        function test_eachHideButtonTurnsItsSwitchOff_data() {
            // The balance card needs a wallet (the test root's), the today card a task (the
            // calendar root's).
            return [
                { tag: "balance", button: "balanceHide", key: "showBalance", app: testApp },
                { tag: "today", button: "todayHide", key: "showToday", app: calendarApp },
                { tag: "markets", button: "holoHide", key: "showMarkets", app: testApp },
            ]
        }
        function test_eachHideButtonTurnsItsSwitchOff(data) {
            calendarFixtures.setLocal(calendarApp.calendar, [{ id: 1, t: "Water the plants", day: 2, time: 600 }])
            tryVerify(() => testApp.wallets.loaded)
            data.app.homeSettings.marketStyle = "holo"
            data.app.homeSettings.showBalance = data.tag === "balance"
            const home = make(data.app)
            tryVerify(() => findChild(home, data.button) !== null && findChild(home, data.button).visible)
            mouseClick(findChild(home, data.button))
            compare(data.app.homeSettings[data.key], false)
            tryVerify(() => findChild(home, data.button) === null)
            compare(data.app.model.route, "home")
        }

        function test_theHomeRouteShowsThePageUntilTheThreadHasAMessage() {
            const area = createTemporaryObject(detail, root, { app: chatApp })
            tryVerify(() => area.page !== null && area.page.objectName === "homePage")
            chatApp.model.sendText("say 5")
            tryVerify(() => area.page !== null && area.page.objectName !== "homePage")
            chatApp.model.newChat()
            tryVerify(() => area.page !== null && area.page.objectName === "homePage")
        }

        function test_bothLayoutsShowTheProjects_data() {
            return [{ tag: "compact", compact: true }, { tag: "regular", compact: false }]
        }
        function test_bothLayoutsShowTheProjects(data) {
            calendarFixtures.setProjects(calendarApp.model, [["Garden", 0x15803D], ["Treasury", 0x2563EB]])
            calendarApp.model.route = "home"
            const home = make(calendarApp, data.compact)
            const strip = findChild(home, "homeProjects")
            tryVerify(() => strip.visible)
            verify(strip.height > 0)
            calendarApp.model.drawerOpen = data.compact
            const row = findChild(home, "projectRow_Treasury")
            tryVerify(() => row.height > 0)
            const scroller = findChild(home, "homeScroller")
            scroller.contentY = Math.max(0, Math.min(scroller.contentHeight - scroller.height,
                                                     row.mapToItem(scroller.contentItem, 0, 0).y - 100))
            mouseClick(row)
            compare(calendarApp.model.route, "projects")
            compare(calendarApp.model.projectOpen, "Treasury")
            verify(!calendarApp.model.drawerOpen)
            calendarFixtures.setProjects(calendarApp.model, [])
            tryVerify(() => !strip.visible)
        }
    }
}
