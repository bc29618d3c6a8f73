import QtQuick
import QtTest
import Brisel

// The Calendar page on a root whose clock stands on Wednesday 17 June 2026 at 10:30 in Berlin: the
// route shows it; the modes; paging with Ctrl+Left, Ctrl+Right and Ctrl+T (inert on the board); a
// month day opens its week; the project chips; "New" with and without a filter; and the item sheet:
// a new task, a new event without calendar access, editing, All day, delete, Ask, Open, Open
// project, and desktop events and payments read-only.
TestCase {
    id: test
    name: "CalendarPage"
    when: windowShown
    width: 1100
    height: 900
    visible: true

    readonly property var store: calendarApp.calendar

    Component {
        id: pageView
        CalendarPage { width: 1000; height: 860; app: calendarApp }
    }
    Component {
        id: routeView
        RouteDetail { width: 1000; height: 860; app: calendarApp }
    }

    function init() {
        calendarFixtures.setEvents(store, [])
        calendarFixtures.setLocal(store, [])
        calendarApp.toasts.dismiss()
        calendarApp.model.openPage("home")
    }
    function kids(item) {
        const out = []
        for (let i = 0; i < item.children.length; ++i) out.push(item.children[i])
        return out
    }
    // Clicks an item once the layout it is in has settled and been drawn.
    function click(item) {
        waitForRendering(item)
        mouseClick(item)
    }
    function cursorText(page) { return page.pageState.format(page.pageState.cursor) }
    function sheetOf(page) {
        const popup = findChild(page, "calendarSheet")
        return popup && popup.visible ? popup.contentItem.item : null
    }
    function editorOf(page) { return findChild(sheetOf(page), "editorFace") }

    function test_theRouteShowsThePage() {
        const detail = createTemporaryObject(routeView, test)
        calendarApp.model.openPage("calendar", "board")
        tryVerify(() => detail.page && detail.page.objectName === "calendarPage")
        compare(detail.page.pageState.mode, "board")
        compare(calendarApp.model.tabRequest, "")
    }

    function test_modesAndPaging() {
        const page = createTemporaryObject(pageView, test)
        waitForRendering(page)
        const state = page.pageState
        compare(state.mode, "week")
        compare(state.title, "June 2026")
        verify(findChild(page, "weekView") !== null)
        keyClick(Qt.Key_Right, Qt.ControlModifier)
        compare(state.format(state.cursor, "MMM d"), "Jun 24")
        keyClick(Qt.Key_Left, Qt.ControlModifier)
        keyClick(Qt.Key_Left, Qt.ControlModifier)
        compare(state.format(state.cursor, "MMM d"), "Jun 10")
        keyClick(Qt.Key_T, Qt.ControlModifier)
        compare(state.format(state.cursor, "MMM d"), "Jun 17")
        compare(state.step, 1)

        state.mode = "month"
        tryVerify(() => findChild(page, "monthView") !== null)
        keyClick(Qt.Key_Left, Qt.ControlModifier)
        compare(state.format(state.cursor, "MMM d"), "May 1")
        // A month day shows that day's week.
        const cells = []
        const grid = findChild(page, "monthView")
        for (const row of kids(grid.children[0])) for (const c of kids(row)) if (c.objectName === "monthCell") cells.push(c)
        mouseClick(cells[10], cells[10].width / 2, cells[10].height - 6)
        compare(state.mode, "week")
        compare(state.format(state.cursor, "MMM d"), "May 7")

        state.mode = "board"
        tryVerify(() => findChild(page, "boardView") !== null)
        verify(!findChild(page, "navRow").visible)
        keyClick(Qt.Key_Right, Qt.ControlModifier)
        keyClick(Qt.Key_T, Qt.ControlModifier)
        compare(state.format(state.cursor, "MMM d"), "May 7")
    }

    function test_chipsAndNew() {
        calendarFixtures.setLocal(store, [{ id: 1, t: "Deploy", day: 2, time: 600, project: "Dev: Site" }, { id: 2, t: "Read", day: 2 }])
        calendarFixtures.setProjects(calendarApp.model, [["Dev: Site", 0x2563EB]])
        const page = createTemporaryObject(pageView, test)
        waitForRendering(page)
        const chips = findChild(page, "projectChips")
        verify(chips.visible)
        const site = kids(chips).find((c) => c.objectName === "projectChip")
        compare(site.text, "Site")
        click(site)
        verify(page.pageState.filtered)
        compare(page.pageState.items.count, 1)

        // New with the filter: its project and colour.
        click(findChild(page, "newButton"))
        tryVerify(() => sheetOf(page) !== null)
        compare(sheetOf(page).sheetState.project, "Dev: Site")
        compare(sheetOf(page).sheetState.color, "#2563eb")
        findChild(editorOf(page), "paySheetClose").clicked()
        tryVerify(() => sheetOf(page) === null)
        click(kids(chips).find((c) => c.objectName === "allChip"))
        verify(!page.pageState.filtered)
        click(findChild(page, "newButton"))
        tryVerify(() => sheetOf(page) !== null)
        compare(sheetOf(page).sheetState.project, "")
        compare(sheetOf(page).sheetState.time, 600)
        compare(sheetOf(page).sheetState.dur, 30)
        compare(calendarFixtures.localCount(store), 2)
    }

    function test_aNewTaskAndANewEventWithoutAccess() {
        const page = createTemporaryObject(pageView, test)
        waitForRendering(page)
        click(findChild(page, "newButton"))
        tryVerify(() => editorOf(page) !== null)
        const editor = editorOf(page)
        const save = findChild(editor, "saveButton")
        compare(save.text, "Add")
        verify(!save.enabled)
        verify(!findChild(editor, "deleteButton").visible)
        verify(!findChild(editor, "itemPills").visible)
        verify(findChild(editor, "statusBox").visible)
        tryVerify(() => findChild(editor, "titleField").activeFocus)
        keyClick(Qt.Key_Return)
        compare(calendarFixtures.localCount(store), 0)
        for (const c of "Call the bank") keyClick(c)
        verify(save.enabled)
        keyClick(Qt.Key_Return)
        tryVerify(() => sheetOf(page) === null)
        compare(calendarFixtures.localCount(store), 1)
        compare(calendarApp.toasts.text, "Added for Wed, Jun 17")
        calendarApp.toasts.dismiss()

        // An event without calendar access is kept among the app's own, as its note says.
        click(findChild(page, "newButton"))
        tryVerify(() => editorOf(page) !== null)
        const second = editorOf(page)
        click(kids(kids(findChild(second, "kindSwitch"))[1])[1])
        verify(sheetOf(page).sheetState.event)
        compare(findChild(second, "eventNote").text, "Saved in Brisel. Allow calendar access to add events to your calendar.")
        verify(!findChild(second, "statusBox").visible)
        click(findChild(second, "titleField"))
        for (const c of "Dinner") keyClick(c)
        click(findChild(second, "saveButton"))
        tryVerify(() => sheetOf(page) === null)
        compare(calendarFixtures.localCount(store), 2)
    }

    function test_editingAnItem() {
        calendarFixtures.setLocal(store, [{ id: 5, t: "Pay rent", day: 2, time: 600, project: "Ops", ask: "x" }])
        const page = createTemporaryObject(pageView, test)
        waitForRendering(page)
        page.openItem(calendarFixtures.values({ id: 5, t: "Pay rent", day: 2, time: 600, project: "Ops" }))
        tryVerify(() => editorOf(page) !== null)
        let editor = editorOf(page)
        compare(findChild(editor, "saveButton").text, "Save")
        verify(findChild(editor, "deleteButton").visible)
        verify(findChild(editor, "openProjectPill").visible)
        verify(!findChild(editor, "openPill").visible)
        // All day turns the length off.
        sheetOf(page).sheetState.time = -1
        verify(!findChild(editor, "lengthBox").enabled)
        compare(findChild(editor, "lengthBox").opacity, 0.5)
        sheetOf(page).sheetState.time = 570
        verify(findChild(editor, "lengthBox").enabled)
        sheetOf(page).sheetState.t = "Pay the rent"
        click(findChild(editor, "saveButton"))
        tryVerify(() => sheetOf(page) === null)
        compare(calendarApp.toasts.text, "Saved")
        calendarApp.toasts.dismiss()

        // Open project, Ask, then delete without a question.
        page.openItem(calendarFixtures.values({ id: 5, t: "Pay rent", day: 2, time: 600, project: "Ops" }))
        tryVerify(() => editorOf(page) !== null)
        click(findChild(editorOf(page), "openProjectPill"))
        tryVerify(() => sheetOf(page) === null)
        compare(calendarApp.model.projectOpen, "Ops")
        compare(calendarApp.model.route, "projects")
        page.openItem(calendarFixtures.values({ id: 5, t: "Pay rent", day: 2, time: 600, project: "Ops" }))
        tryVerify(() => editorOf(page) !== null)
        click(findChild(editorOf(page), "askPill"))
        tryVerify(() => sheetOf(page) === null)
        compare(calendarApp.model.chatProject, "Ops")
        compare(cardFixtures.lastUserText(calendarApp.model), "Help me with \"Pay rent\"")
        page.openItem(calendarFixtures.values({ id: 5, t: "Pay rent", day: 2, time: 600 }))
        tryVerify(() => editorOf(page) !== null)
        click(findChild(editorOf(page), "deleteButton"))
        tryVerify(() => sheetOf(page) === null)
        compare(calendarFixtures.localCount(store), 0)
        compare(calendarApp.toasts.text, "Deleted")
    }

    function test_openSendsThePromptOverThePage() {
        calendarFixtures.setLocal(store, [{ id: 6, t: "Check", day: 2, ask: "What is due?", to: "wallets" }])
        const page = createTemporaryObject(pageView, test)
        page.openItem(calendarFixtures.values({ id: 6, t: "Check", day: 2, ask: "What is due?", to: "wallets" }))
        tryVerify(() => editorOf(page) !== null)
        verify(findChild(editorOf(page), "openPill").visible)
        click(findChild(editorOf(page), "openPill"))
        tryVerify(() => sheetOf(page) === null)
        compare(calendarApp.model.route, "home")
        compare(cardFixtures.lastUserText(calendarApp.model), "What is due?")
    }

    function test_desktopEventsAndPaymentsOpenReadOnly() {
        const page = createTemporaryObject(pageView, test)
        page.openItem(calendarFixtures.values({ id: -1000001, t: "Dentist", day: 3, time: 900, event: true, ekID: "e1" }))
        tryVerify(() => sheetOf(page) !== null)
        let face = findChild(sheetOf(page), "detailsFace")
        verify(face !== null)
        verify(editorOf(page) === null)
        compare(findChild(face, "detailNote").text, "From your calendar. Edit it in the Calendar app.")
        verify(!findChild(face, "openPaymentsButton").visible)
        findChild(face, "paySheetClose").clicked()
        tryVerify(() => sheetOf(page) === null)
        page.openItem(calendarFixtures.values({ id: -2, t: "Pay Landlord $1,200", day: 3, event: true, to: "payments" }))
        tryVerify(() => sheetOf(page) !== null)
        face = findChild(sheetOf(page), "detailsFace")
        compare(findChild(face, "detailNote").text, "From your scheduled payments.")
        click(findChild(face, "openPaymentsButton"))
        tryVerify(() => sheetOf(page) === null)
        compare(calendarApp.model.route, "payments")
    }
}
