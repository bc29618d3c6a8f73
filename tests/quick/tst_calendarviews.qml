import QtQuick
import QtTest
import Brisel

// The calendar's views on a root whose clock stands on Wednesday 17 June 2026 at 10:30 in Berlin:
// the item menu of each kind of item with its entries and what they do (mark done and not done,
// Ask in a new chat of the item's project, Delete with its toast only for a held item), the week's
// blocks, chips, hour rows and now line, the month's cells, and the board's buttons, a card dragged
// to another column and drops that don't come from the board's cards; and the access banner in each
// state, the desktop calendar service's absence among them.
TestCase {
    id: test
    name: "CalendarViews"
    when: windowShown
    width: 1000
    height: 900
    visible: true

    readonly property var store: calendarApp.calendar

    Component {
        id: accessBanner
        CalAccessBanner { width: 700 }
    }
    Component {
        id: menuHost
        Item {
            width: 300
            height: 200
            property alias menu: menu
            property int opened: 0
            CalItemMenu { id: menu; app: calendarApp; onOpen: parent.opened += 1 }
        }
    }
    Component {
        id: weekView
        CalWeekView {
            width: 900
            app: calendarApp
            items: calendarApp.calendar.itemList
            selected: calendarFixtures.day(2)
            days: [0, 1, 2, 3, 4, 5, 6].map((n) => calendarFixtures.day(n))
        }
    }
    Component {
        id: monthView
        CalMonthView {
            width: 900
            app: calendarApp
            items: calendarApp.calendar.itemList
            cursor: calendarFixtures.day(2)
        }
    }
    Component {
        id: boardView
        CalBoard {
            width: 900
            app: calendarApp
            items: calendarApp.calendar.itemList
        }
    }
    Component {
        id: outsideDrag
        Rectangle {
            width: 40
            height: 40
            Drag.hotSpot.x: 20
            Drag.hotSpot.y: 20
        }
    }

    function init() {
        calendarFixtures.setEvents(store, [])
        calendarFixtures.setLocal(store, [])
        calendarApp.toasts.dismiss()
    }

    // Opens the host's menu and waits for its rows to be laid out and drawn.
    function openMenu(host) {
        host.menu.popup(host, 0, 0)
        tryCompare(host.menu, "opened", true)
        waitForRendering(host.menu.contentItem)
    }
    function kids(item) {
        const out = []
        for (let i = 0; i < item.children.length; ++i) out.push(item.children[i])
        return out
    }
    function entries(menu) {
        const names = []
        for (const name of ["openEntry", "markDoneEntry", "markNotDoneEntry", "askEntry", "deleteDivider", "deleteEntry"])
            if (findChild(menu, name).visible) names.push(name)
        return names
    }

    function test_theMenuOfEachKind_data() {
        return [
            { tag: "own task to do", item: { id: 3, t: "Call", day: 0 }, want: ["openEntry", "markDoneEntry", "askEntry", "deleteDivider", "deleteEntry"] },
            { tag: "own task in progress", item: { id: 3, t: "Call", day: 0, status: "doing" }, want: ["openEntry", "markDoneEntry", "askEntry", "deleteDivider", "deleteEntry"] },
            { tag: "own task done", item: { id: 3, t: "Call", day: 0, status: "done" }, want: ["openEntry", "markNotDoneEntry", "askEntry", "deleteDivider", "deleteEntry"] },
            { tag: "own event", item: { id: 3, t: "Call", day: 0, event: true }, want: ["openEntry", "askEntry", "deleteDivider", "deleteEntry"] },
            { tag: "device event", item: { id: -1000001, t: "Dentist", day: 0, event: true, ekID: "e1" }, want: ["openEntry", "askEntry"] },
            { tag: "payment", item: { id: -2, t: "Pay rent", day: 0, event: true, to: "payments" }, want: ["openEntry", "askEntry"] },
        ]
    }
    function test_theMenuOfEachKind(data) {
        const host = createTemporaryObject(menuHost, test)
        host.menu.item = calendarFixtures.values(data.item)
        openMenu(host)
        compare(entries(host.menu), data.want)
        mouseClick(findChild(host.menu, "openEntry"))
        compare(host.opened, 1)
    }

    function test_markDoneNotDoneAndDelete() {
        calendarFixtures.setLocal(store, [{ id: 3, t: "Call", day: 0, status: "doing" }, { id: 4, t: "Write", day: 1 }])
        const host = createTemporaryObject(menuHost, test)
        host.menu.item = calendarFixtures.values({ id: 3, t: "Call", day: 0, status: "doing" })
        openMenu(host)
        const e = findChild(host.menu, "markDoneEntry")
        mouseClick(e)
        compare(calendarFixtures.status(store, 3), "done")
        host.menu.item = calendarFixtures.values({ id: 3, t: "Call", day: 0, status: "done" })
        openMenu(host)
        mouseClick(findChild(host.menu, "markNotDoneEntry"))
        compare(calendarFixtures.status(store, 3), "todo")

        // Delete goes without a question and says so; an item the store no longer holds says nothing.
        openMenu(host)
        mouseClick(findChild(host.menu, "deleteEntry"))
        compare(calendarFixtures.localCount(store), 1)
        compare(calendarApp.toasts.text, "Deleted")
        compare(calendarApp.toasts.kind, "success")
        calendarApp.toasts.dismiss()
        openMenu(host)
        mouseClick(findChild(host.menu, "deleteEntry"))
        verify(!calendarApp.toasts.hasToast)
        compare(calendarFixtures.localCount(store), 1)
    }

    function test_askStartsAChatInTheItemsProject() {
        const host = createTemporaryObject(menuHost, test)
        host.menu.item = calendarFixtures.values({ id: -2, t: "Pay \"rent\"", day: 0, event: true, to: "payments", project: "Dev: Site" })
        openMenu(host)
        mouseClick(findChild(host.menu, "askEntry"))
        compare(calendarApp.model.route, "home")
        compare(calendarApp.model.chatProject, "Dev: Site")
        compare(cardFixtures.lastUserText(calendarApp.model), "Help me with \"Pay \"rent\"\"")
        host.menu.item = calendarFixtures.values({ id: 3, t: "Call", day: 0 })
        openMenu(host)
        mouseClick(findChild(host.menu, "askEntry"))
        compare(calendarApp.model.chatProject, "")
        compare(cardFixtures.lastUserText(calendarApp.model), "Help me with \"Call\"")
    }

    function test_theWeeksBlocksStayAsTheirItemsChange() {
        calendarFixtures.setLocal(store, [
            { id: 5, t: "Five", day: 0, time: 540, dur: 60 }, { id: 3, t: "Three", day: 0, time: 540, dur: 60 },
            { id: 9, t: "Nine", day: 0, time: 720, dur: 30 },
        ])
        const view = createTemporaryObject(weekView, test)
        waitForRendering(view)
        const column = kids(findChild(view, "hourGrid")).filter((c) => c.objectName === "dayColumn")[0]
        const blocks = () => kids(column).filter((c) => c.objectName === "calEventBlock")
        const byTitle = (t) => blocks().find((b) => b.title === t)
        const five = byTitle("Five")
        const nine = byTitle("Nine")
        verify(five.x > 3)

        // A new title, a later time and a new item: the blocks there already stay and follow.
        calendarFixtures.setLocal(store, [
            { id: 5, t: "Five, later", day: 0, time: 600, dur: 60 }, { id: 3, t: "Three", day: 0, time: 540, dur: 60 },
            { id: 9, t: "Nine", day: 0, time: 720, dur: 30 }, { id: 11, t: "Eleven", day: 0, time: 900, dur: 30 },
        ])
        waitForRendering(view)
        verify(byTitle("Five, later") === five)
        verify(byTitle("Nine") === nine)
        compare(findChild(five, "blockTitle").text, "Five, later")
        compare(five.Accessible.name, "Five, later")
        compare(five.y, 96)
        // A click opens the item as it is now.
        let opened = null
        view.open.connect((item) => opened = item)
        mouseClick(five)
        compare(opened.itemID, 5)
        compare(opened.t, "Five, later")
        compare(opened.time, 600)
        // No longer beside Three, it takes the whole column.
        compare(five.x, 3)
        compare(blocks().length, 4)
        compare(byTitle("Eleven").y, 336)

        // A removed item takes its block; the others stay.
        calendarFixtures.setLocal(store, [{ id: 9, t: "Nine", day: 0, time: 720, dur: 30 }])
        waitForRendering(view)
        compare(blocks().length, 1)
        verify(blocks()[0] === nine)
        compare(nine.y, 192)
    }

    function test_theWeeksBlocksChipsRowsAndNowLine() {
        calendarFixtures.setLocal(store, [
            { id: 5, t: "Five", day: 0, time: 540, dur: 60 }, { id: 3, t: "Three", day: 0, time: 540, dur: 60 },
            { id: 6, t: "Holiday", day: 1 }, { id: 7, t: "Done", day: 2, time: 570, dur: 45, status: "done" },
            { id: 8, t: "Next week", day: 7, time: 600 },
        ])
        const view = createTemporaryObject(weekView, test)
        waitForRendering(view)
        const columns = kids(findChild(view, "hourGrid")).filter((c) => c.objectName === "dayColumn")
        compare(columns.length, 7)
        const blocks = (column) => kids(column).filter((c) => c.objectName === "calEventBlock")
        compare(blocks(columns[0]).length, 2)
        compare(blocks(columns[0])[0].title, "Three")
        compare(blocks(columns[0])[1].x, blocks(columns[0])[0].x + blocks(columns[0])[0].width + 2)
        const done = blocks(columns[2])[0]
        compare(done.y, 72)
        compare(done.height, 34)
        compare(done.opacity, 0.5)
        compare(findChild(done, "blockTime").text, "09:30")
        // The item of the next week is not shown; the now line stands in Wednesday's column only.
        compare(columns.reduce((n, c) => n + blocks(c).length, 0), 3)
        verify(findChild(columns[2], "nowLine").visible)
        compare(findChild(columns[2], "nowLine").y, 119)
        verify(!findChild(columns[1], "nowLine").visible)

        // A secondary click makes the block's menu and shows it.
        const first = blocks(columns[0])[0]
        mouseClick(first, 10, 10, Qt.RightButton)
        tryVerify(() => findChild(first, "calItemMenu") !== null && findChild(first, "calItemMenu").opened)
        compare(entries(findChild(first, "calItemMenu")), ["openEntry", "markDoneEntry", "askEntry", "deleteDivider", "deleteEntry"])
        findChild(first, "calItemMenu").close()
        tryVerify(() => findChild(first, "calItemMenu") === null)

        // A click on a block opens its item; on an hour row a new untitled to-do at that hour.
        let opened = null
        view.open.connect((item) => opened = item)
        mouseClick(blocks(columns[0])[1])
        compare(opened.itemID, 5)
        const row = findChild(columns[3], "calSlot-14")
        compare(row.Accessible.name, "New at 14:00")
        mouseClick(row)
        compare(opened.itemID, 0)
        compare(opened.time, 840)
        compare(opened.dur, 30)
        compare(opened.t, "")
        compare(opened.date.getTime(), calendarFixtures.day(3).getTime())

        const chips = findChild(view, "allDayCell")
        verify(chips !== null)
        let total = 0
        for (const cell of kids(chips.parent)) if (cell.objectName === "allDayCell") total += kids(cell.children[0]).filter((c) => c.objectName === "calChip").length
        compare(total, 1)
    }

    function test_theMonthsCells() {
        const items = []
        for (let i = 0; i < 3; ++i) items.push({ id: 10 + i, t: "Item " + i, day: 1, time: 600 + i })
        calendarFixtures.setLocal(store, items)
        const view = createTemporaryObject(monthView, test)
        waitForRendering(view)
        const cells = []
        for (const row of kids(view.children[0])) for (const c of kids(row)) if (c.objectName === "monthCell") cells.push(c)
        compare(cells.length, 42)
        compare(cells[15].Accessible.name, "Tuesday, June 16, 3 items")
        compare(findChild(cells[15], "moreCount").text, "+1")
        verify(findChild(cells[15], "moreCount").visible)
        verify(Qt.colorEqual(findChild(cells[16], "dayNumber").background.color, Theme.accent))
        verify(Qt.colorEqual(findChild(cells[15], "dayNumber").background.color, "transparent"))
        let picked = null
        view.day.connect((d) => picked = d)
        mouseClick(cells[20], cells[20].width / 2, cells[20].height - 6)
        compare(picked.getTime(), calendarFixtures.day(6).getTime())
        view.compact = true
        waitForRendering(view)
        cells.length = 0
        for (const row of kids(view.children[0])) for (const c of kids(row)) if (c.objectName === "monthCell") cells.push(c)
        verify(findChild(cells[15], "dayBars").visible)
        verify(!findChild(cells[15], "moreCount").visible)
    }

    function monthCells(view) {
        const cells = []
        for (const row of kids(view.children[0])) for (const c of kids(row)) if (c.objectName === "monthCell") cells.push(c)
        return cells
    }
    function chipTitles(cell) {
        return kids(cell.children[1]).filter((c) => c.objectName === "calChip").map((c) => c.item.t)
    }

    // The grid's cells stay while the items and the month change, and each shows its new day at
    // once: its chips, count, fill and the day a click hands on.
    function test_theMonthsCellsStayAndTakeEachChange() {
        calendarFixtures.setLocal(store, [{ id: 10, t: "Before", day: 1, time: 600 }])
        const view = createTemporaryObject(monthView, test)
        waitForRendering(view)
        const cells = monthCells(view)
        compare(cells.length, 42)
        compare(chipTitles(cells[15]), ["Before"])
        verify(!findChild(cells[15], "moreCount").visible)
        calendarFixtures.setLocal(store, [
            { id: 10, t: "After", day: 1, time: 600 },
            { id: 11, t: "Second", day: 1, time: 660 },
            { id: 12, t: "Third", day: 1, time: 720 }
        ])
        waitForRendering(view)
        const again = monthCells(view)
        for (let i = 0; i < 42; ++i) verify(again[i] === cells[i], "cell " + i)
        compare(chipTitles(cells[15]), ["After", "Second"])
        compare(findChild(cells[15], "moreCount").text, "+1")
        verify(Qt.colorEqual(findChild(cells[0], "cellFill").color, Theme.bg))  // 1 June, in the month

        // July: its grid starts on Monday 29 June.
        view.cursor = calendarFixtures.day(16)
        waitForRendering(view)
        verify(monthCells(view)[0] === cells[0])
        compare(findChild(cells[0], "dayNumber").contentItem.text, "29")
        compare(findChild(cells[2], "dayNumber").contentItem.text, "1")
        verify(Qt.colorEqual(findChild(cells[0], "cellFill").color, Theme.subtle))
        verify(Qt.colorEqual(findChild(cells[2], "cellFill").color, Theme.bg))
        compare(chipTitles(cells[15]), [])
        let picked = null
        view.day.connect((d) => picked = d)
        mouseClick(cells[2], cells[2].width / 2, cells[2].height - 6)
        compare(picked.getTime(), calendarFixtures.day(16).getTime())
    }

    function column(view, status) { return findChild(view, "boardColumn-" + status) }
    function cards(view, status) {
        const out = []
        const content = column(view, status).children[1]
        for (const c of kids(content)) if (c.objectName === "boardCard" && c.visible) out.push(c)
        return out
    }

    function test_theBoardsButtonsAndDrags() {
        calendarFixtures.setLocal(store, [
            { id: 1, t: "Later", day: 3 }, { id: 2, t: "Sooner", day: 1, time: 1200 }, { id: 3, t: "Going", day: 0, status: "doing" },
            { id: 4, t: "An event", day: 0, event: true },
        ])
        const view = createTemporaryObject(boardView, test)
        waitForRendering(view)
        compare(cards(view, "todo").map((c) => c.item.t), ["Sooner", "Later"])
        compare(findChild(column(view, "done"), "dropPlaceholder").visible, true)

        // "Start" moves a to-do to "In progress", "Mark done" one in progress to "Done".
        mouseClick(findChild(cards(view, "todo")[0], "cardAction"))
        compare(calendarFixtures.status(store, 2), "doing")
        tryCompare(findChild(column(view, "doing"), "columnCount"), "text", "2")
        const going = cards(view, "doing").find((c) => c.item.itemID === 3)
        compare(findChild(going, "cardAction").text, "Mark done")
        waitForRendering(going)
        mouseClick(findChild(going, "cardAction"))
        compare(calendarFixtures.status(store, 3), "done")
        const done = cards(view, "done")[0]
        verify(!findChild(done, "cardAction").visible)

        // A card dragged onto "Done".
        const card = cards(view, "todo")[0]
        compare(card.item.itemID, 1)
        // Pressed on the card's padding, outside its title and button, and moved in the window's
        // coordinates, since the card moves with the pointer.
        const target = column(view, "done")
        const from = card.mapToItem(test, 6, 6)
        const to = target.mapToItem(test, target.width / 2, target.height / 2)
        mousePress(test, from.x, from.y)
        for (let i = 1; i <= 10; ++i) mouseMove(test, from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10, -1, Qt.LeftButton)
        mouseRelease(test, to.x, to.y)
        tryVerify(() => calendarFixtures.status(store, 1) === "done")
        tryCompare(findChild(column(view, "done"), "columnCount"), "text", "2")
        compare(cards(view, "todo").length, 0)
    }

    function test_dropsFromElsewhereChangeNothing() {
        calendarFixtures.setLocal(store, [{ id: 12, t: "Twelve", day: 0 }])
        const view = createTemporaryObject(boardView, test)
        waitForRendering(view)
        const target = column(view, "done")
        // Plain text "+12", as another program offers it, and the app's type without a card behind it.
        for (const keys of [["text/plain"], [CalTexts.dragType]]) {
            const drag = createTemporaryObject(outsideDrag, test)
            drag.Drag.keys = keys
            drag.Drag.mimeData = { "text/plain": "+12" }
            const at = target.mapToItem(test, target.width / 2, target.height / 2)
            drag.x = at.x - 20
            drag.y = at.y - 20
            drag.Drag.active = true
            drag.Drag.drop()
            drag.Drag.active = false
        }
        wait(50)
        compare(calendarFixtures.status(store, 12), "todo")
    }

    function test_theAccessBannerInEachState() {
        // [access, service missing, title, button's object name or "" for none]
        const cases = [[0, false, "Calendar access is off", "allowButton"], [1, false, "", ""],
                       [2, false, "Brisel can add events but not read them", "settingsButton"],
                       [3, false, "Calendar access is off", "settingsButton"],
                       [0, true, "No desktop calendar on this computer", ""],
                       [3, true, "No desktop calendar on this computer", ""]]
        for (const [access, missing, title, button] of cases) {
            const banner = createTemporaryObject(accessBanner, test, { access: access, serviceMissing: missing })
            compare(banner.visible, title !== "", title)
            if (title === "") continue
            compare(findChild(banner, "bannerTitle").text, title)
            if (missing)
                verify(findChild(banner, "bannerText").text.indexOf("Install evolution-data-server") >= 0)
            for (const name of ["allowButton", "settingsButton"])
                compare(findChild(banner, name) !== null, name === button, name)
        }
    }
}
