import QtQuick
import QtTest
import Brisel

// The Automations page over a real app root (its scheduler held by the test): the empty list, the
// three ways into a new editor, a row's switch, "Run now" and menu, a row and an editor while the
// scheduler runs the automation, the editor's draft cards, header, menu and shortcuts, a rename from
// an editor saved as new, and run entries that open their chat or say it is gone.
TestCase {
    id: test
    name: "Automations"
    when: windowShown
    visible: true
    width: 900
    height: 700

    readonly property var model: automationApp.model
    readonly property var viewModel: automationApp.automationsPage

    Component {
        id: pageComponent
        AutomationsPage { width: test.width; height: test.height; app: automationApp }
    }
    Component { id: spyComponent; SignalSpy {} }

    function init() { automationFixtures.reset() }
    function cleanup() { automationFixtures.reset() }

    function makePage(properties) {
        const page = createTemporaryObject(pageComponent, test, properties || {})
        verify(page)
        waitForRendering(page)
        return page
    }
    function rows(page) {
        const found = []
        const walk = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "automationRow") found.push(child)
                walk(child)
            }
        }
        walk(page.list)
        return found
    }
    function screen(page) {
        tryVerify(() => page.screen !== null)
        waitForRendering(page.screen)
        return page.screen
    }
    // The conversation's rows of that name, in order.
    function conversationRows(page, name) {
        const list = screen(page).conversation
        list.forceLayout()
        const found = []
        for (let i = 0; i < list.count; ++i) {
            list.positionViewAtIndex(i, ListView.Contain)
            const row = list.itemAtIndex(i)
            if (row && row.children.length > 0 && row.children[0].item && row.children[0].item.objectName === name)
                found.push(row.children[0].item)
        }
        return found
    }

    function test_theEmptyListShowsItsNoteAndTheFooter() {
        const page = makePage()
        const note = findChild(page.list, "emptyNote")
        const footer = findChild(page.list, "automationsFooter")
        verify(note.visible)
        compare(note.text, "No automations yet. Describe one above or pick a starter.")
        verify(footer.visible)
        verify(footer.y > note.y)
        compare(rows(page).length, 0)
        automationFixtures.add("Brief", "Every day 09:00", true, "Brief me")
        verify(!note.visible)
        compare(rows(page).length, 1)
    }

    function test_newTheDescribeFieldAndEachStarterOpenANewEditorOnExactlyTheirText_data() {
        return [
            { tag: "New", how: "new", text: "" },
            { tag: "describe field", how: "describe", text: "Every day at 7, summarise my portfolio" },
            { tag: "starter 1", how: "starter", index: 0, text: "Every minute, tell me the BTC price and my wallet total" },
            { tag: "starter 2", how: "starter", index: 1, text: "Every morning at 8, brief me on my portfolio and the market" },
            { tag: "starter 3", how: "starter", index: 2, text: "Every Friday at 5pm, help me review my week" },
            { tag: "starter 4", how: "starter", index: 3, text: "In 2 minutes, remind me to stretch" },
        ]
    }
    function test_newTheDescribeFieldAndEachStarterOpenANewEditorOnExactlyTheirText(data) {
        const page = makePage()
        if (data.how === "new") {
            mouseClick(findChild(page.list, "newAutomation"))
        } else if (data.how === "describe") {
            const field = findChild(page.list, "describeField")
            field.store.text = data.text
            field.store.submit()
        } else {
            const starters = findChild(page.list, "starters")
            const chips = Array.from(starters.children).filter((c) => c.text !== undefined)
            compare(chips.length, 4)
            compare(chips[data.index].text, data.text)
            mouseClick(chips[data.index])
        }
        verify(page.editing)
        const thread = viewModel.thread
        compare(screen(page).thread, thread)
        compare(thread.title, "New automation")
        verify(!findChild(screen(page), "threadRunNow").visible)
        compare(screen(page).composer.placeholder, "Describe an automation")
        if (data.text.length === 0) {
            compare(thread.count, 0)
            verify(findChild(screen(page), "threadWelcome").visible)
        } else {
            compare(thread.count, 1)
            compare(thread.list.get(0).text, data.text)
            compare(thread.list.get(0).form, "user")
            tryCompare(thread, "count", 2)
            compare(thread.list.get(1).kind, "draft")
        }
        compare(automationFixtures.chatCount(), 0)
        compare(model.route, "automations")
    }

    function test_anEmptyDescriptionOpensNothing() {
        const page = makePage()
        const field = findChild(page.list, "describeField")
        field.sent("", {})
        verify(!page.editing)
        verify(!viewModel.thread)
    }

    function test_aRowsSwitchRunNowAndMenu() {
        automationFixtures.add("Brief", "Every day 09:00", true, "Brief me")
        automationFixtures.add("Joke", "When you run it", false, "Tell me a joke")
        const page = makePage()
        let list = rows(page)
        compare(list.length, 2)
        // The switch.
        mouseClick(findChild(list[0], "scheduleSwitch"))
        verify(!automationFixtures.isOn("Brief"))
        compare(findChild(list[0], "nextLine").text, "Paused")
        compare(automationApp.toasts.text, "Paused")
        // The menu: pause and switch on, rename holding the current name.
        const menu = findChild(list[0], "rowMenu")
        menu.popup()
        compare(menu.itemAt(3).text, "Switch on")
        menu.itemAt(3).triggered()
        verify(automationFixtures.isOn("Brief"))
        verify(findChild(list[0], "scheduleSwitch").checked)
        menu.close()
        // A manual automation offers no switch and no pause.
        verify(!findChild(list[1], "scheduleSwitch").visible)
        verify(!findChild(list[1], "rowMenu").itemAt(3).visible)
        // Rename.
        menu.itemAt(2).triggered()
        const rename = page.renameQuestion
        tryVerify(() => rename.opened)
        const field = findChild(rename.contentItem, "renameField")
        compare(field.text, "Brief")
        field.text = "Morning brief"
        mouseClick(findChild(rename.contentItem, "confirmRename"))
        compare(automationFixtures.names(), ["Morning brief", "Joke"])
        compare(automationApp.toasts.text, "Renamed")
        tryVerify(() => !rename.visible)
        // Delete at once.
        list = rows(page)
        findChild(list[1], "rowMenu").itemAt(5).triggered()
        compare(automationFixtures.names(), ["Morning brief"])
        compare(automationApp.toasts.text, "Automation deleted")
        // Run now: a new chat on the home page.
        list = rows(page)
        mouseClick(findChild(list[0], "runNow"))
        compare(model.route, "home")
        compare(automationFixtures.chatCount(), 1)
        compare(automationFixtures.thread("Morning brief"), ["Sent to Brisel in a new chat."])
    }

    function test_whileTheSchedulerRunsItTheRowSaysSoAndWaits() {
        automationFixtures.add("Brief", "Every day 09:00", true, "Brief me")
        const page = makePage()
        automationFixtures.setRunning("Brief")
        const row = rows(page)[0]
        compare(findChild(row, "nextLine").text, "Running now\u2026")
        verify(!findChild(row, "runNow").enabled)
        const menu = findChild(row, "rowMenu")
        verify(!menu.itemAt(0).enabled)  // Run now
        verify(menu.itemAt(1).enabled)   // Open
        verify(!menu.itemAt(2).enabled)  // Rename
        verify(menu.itemAt(3).enabled)   // Pause
        verify(menu.itemAt(5).enabled)   // Delete
        menu.itemAt(5).triggered()
        compare(automationFixtures.names(), [])
    }

    function test_theEditorOfASavedAutomation() {
        automationFixtures.add("Brief", "Every day 09:00", false, "Brief me")
        const page = makePage()
        mouseClick(rows(page)[0], 60, 20)
        const s = screen(page)
        compare(findChild(s, "threadTitle").text, "Brief")
        verify(findChild(s, "scheduleLine").text.startsWith("Every day 09:00. "))
        verify(findChild(s, "threadRunNow").visible)
        compare(s.composer.placeholder, "Change the time or the prompt, or \"run it now\"")
        const menu = findChild(s, "threadMenu")
        compare(menu.itemAt(1).text, "Switch on")
        compare(menu.itemAt(1).symbol, "play.circle")
        // While the scheduler runs it: "Running…", Run now, Ctrl+R and Rename wait; Pause acts.
        automationFixtures.setRunning("Brief")
        tryCompare(findChild(s, "runningNote"), "opacity", 1)
        verify(!findChild(s, "threadRunNow").enabled)
        verify(!menu.itemAt(0).enabled)
        keyClick(Qt.Key_R, Qt.ControlModifier)
        compare(model.route, "automations")
        verify(page.editing)
        menu.itemAt(1).triggered()
        verify(automationFixtures.isOn("Brief"))
        compare(menu.itemAt(1).text, "Pause")
        automationFixtures.setRunning("")
        tryCompare(findChild(s, "runningNote"), "visible", false)
        // Ctrl+R runs it now: the editor closes on the new chat.
        keyClick(Qt.Key_R, Qt.ControlModifier)
        compare(model.route, "home")
        verify(!page.editing)
        compare(automationFixtures.chatCount(), 1)
    }

    function test_ctrlBracketGoesBackAndCtrlRIsInertInANewEditor() {
        automationFixtures.add("Brief", "Every day 09:00", true, "Brief me")
        const page = makePage()
        viewModel.openNew("")
        screen(page)
        keyClick(Qt.Key_R, Qt.ControlModifier)
        compare(model.route, "automations")
        compare(automationFixtures.chatCount(), 0)
        keyClick(Qt.Key_BracketLeft, Qt.ControlModifier)
        verify(!page.editing)
        viewModel.openAutomation("Brief")
        screen(page)
        keyClick(Qt.Key_BracketLeft, Qt.ControlModifier)
        verify(!page.editing)
        tryCompare(page.list, "visible", true)
    }

    function test_draftCardsEditAndSave() {
        const page = makePage()
        viewModel.openNew("Every morning at 8, brief me on my portfolio and the market")
        const s = screen(page)
        const thread = viewModel.thread
        tryCompare(thread, "count", 2)
        thread.sendText("Every Friday at 5pm, help me review my week")
        tryCompare(thread, "count", 4)
        let cards = conversationRows(page, "draftCard")
        compare(cards.length, 2)
        // Edit: the typing dots, then the question.
        mouseClick(findChild(cards[0], "editDraft"))
        verify(thread.typing)
        verify(findChild(s, "threadTyping").visible)
        tryCompare(thread, "typing", false)
        compare(thread.list.get(4).text, "Tell me what to change: the time or what to ask.")
        compare(thread.list.get(4).form, "note")
        // Save the first: every card turns saved, the header gains its controls, the composer its texts.
        mouseClick(findChild(cards[0], "saveDraft"))
        compare(automationFixtures.names().length, 1)
        verify(thread.saved)
        cards = conversationRows(page, "draftCard")
        for (const card of cards) {
            compare(findChild(card, "saveDraft").text, "Saved")
            verify(!findChild(card, "saveDraft").enabled)
            verify(!findChild(card, "editDraft").enabled)
        }
        verify(findChild(s, "threadRunNow").visible)
        verify(findChild(s, "threadMenuButton").visible)
        compare(findChild(s, "threadTitle").text, automationFixtures.names()[0])
        compare(s.composer.placeholder, "Change the time or the prompt, or \"run it now\"")
        compare(automationApp.toasts.text, "Automation saved")
    }

    function test_aRenameFromAnEditorSavedAsNewKeepsTheEditorOnIt() {
        const page = makePage()
        viewModel.openNew("In 2 minutes, remind me to stretch")
        const s = screen(page)
        const thread = viewModel.thread
        tryCompare(thread, "count", 2)
        thread.saveDraftAt(1)
        const saved = thread.name
        verify(saved.length > 0)
        findChild(s, "threadMenu").itemAt(0).triggered()
        const rename = s.renameQuestion
        tryVerify(() => rename.opened)
        const field = findChild(rename.contentItem, "renameField")
        compare(field.text, saved)
        field.text = "  Stretch  "
        mouseClick(findChild(rename.contentItem, "confirmRename"))
        compare(automationFixtures.names(), ["Stretch"])
        compare(viewModel.thread, thread)
        compare(thread.name, "Stretch")
        verify(thread.saved)
        compare(findChild(s, "threadTitle").text, "Stretch")
        verify(findChild(s, "threadRunNow").visible)
    }

    function test_aRunEntryOpensItsChatOrSaysItIsGone() {
        automationFixtures.add("Brief", "Every day 09:00", true, "Brief me")
        const chat = automationFixtures.addChat("BTC is at $97,000.")
        automationFixtures.recordRun("Brief", chat, "BTC is at $97,000.", true)
        const page = makePage()
        viewModel.openAutomation("Brief")
        let entries = conversationRows(page, "runEntry")
        compare(entries.length, 1)
        verify(findChild(entries[0], "approvalBadge").visible)
        compare(findChild(entries[0], "runLine").text, "BTC is at $97,000.")
        verify(findChild(entries[0], "runChevron").visible)
        mouseClick(entries[0])
        compare(model.route, "home")
        compare(model.currentID, chat)
        model.deleteChat(chat)
        model.route = "automations"
        viewModel.openAutomation("Brief")
        entries = conversationRows(page, "runEntry")
        verify(!findChild(entries[0], "runChevron").visible)
        mouseClick(entries[0])
        compare(automationApp.toasts.text, "That chat was deleted")
        compare(automationApp.toasts.kind, "info")
        compare(model.route, "automations")
    }

    function test_aRunRecordedWhileTheEditorIsOpenIsAppended() {
        automationFixtures.add("Brief", "Every day 09:00", true, "Brief me")
        const page = makePage()
        viewModel.openAutomation("Brief")
        const list = screen(page).conversation
        compare(list.count, 0)
        automationFixtures.recordRun("Brief", "", "", false)
        compare(list.count, 1)
        const entries = conversationRows(page, "runEntry")
        verify(findChild(entries[0], "runLine").text.startsWith("Ran at "))
        verify(!findChild(entries[0], "approvalBadge").visible)
    }
}
