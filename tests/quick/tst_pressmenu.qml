import QtQuick
import QtTest
import Brisel

// A row, tile or button with a context menu: a right click opens the menu and nothing else, wherever
// the menu then lands under the pointer, and also where it lands on a button inside the row; a left
// click still opens the item. The pick-one fields of the money and payment sheets open the app's own
// menu, with the current choice marked.
TestCase {
    id: test
    name: "PressMenu"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component { id: fileRow; FileRow { width: 400; name: "notes.md"; details: "Text, 1 KB"; when: "Today" } }
    Component { id: projectTile; ProjectTile { width: 220; name: "Taxes"; desc: "Receipts"; chats: "1 chat" } }
    Component { id: scheduleRow; PayScheduleRow { width: 400; payee: "Landlord"; detail: "Rent, monthly"; amountText: "1,200 USDC"; whenText: "In 3 days"; payable: true } }
    Component { id: payeeRow; PayPayeeRow { width: 400; name: "Landlord"; addr: "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed" } }
    Component { id: chatRow; ChatRow { width: 300; chatID: "c1"; title: "Recipes" } }
    Component { id: automationRow; AutomationRow { width: 520; values: ({ name: "Morning brief", symbol: "bolt", scheduled: true, on: true, nextLine: "Tomorrow 08:00", lastLine: "Not run yet" }) } }
    Component { id: calChip; CalChip { width: 160; item: ({ itemID: 4, t: "Dentist", markDone: true }) } }
    Component {
        id: calBlock
        CalEventBlock {
            width: 160
            height: 60
            title: "Standup"
            timeText: "09:30"
            showsTime: true
            twoLines: false
            done: false
            itemColor: ""
            itemValues: () => ({ itemID: 5, t: "Standup" })
        }
    }
    Component { id: boardCard; CalBoardCard { width: 260; item: ({ itemID: 6, t: "File taxes", actionTitle: "Start", dateText: "Today" }) } }
    ListModel {
        id: siteList
        ListElement { url: "https://app.example.org"; name: "Example"; logoKey: ""; logoRemote: "" }
    }
    Component { id: savedSites; SavedSitesRow { width: 400; sites: siteList } }
    SignalSpy { id: opens }
    Component { id: menuField; MenuField { width: 300; current: "Base"; options: ["Ethereum", "Base", "Arbitrum"] } }
    Component { id: payMenuField; PayMenuField { width: 300; selection: "week"; options: [["day", "Daily"], ["week", "Weekly"]] } }

    function cases() {
        return [
            { tag: "file row", component: fileRow, menu: "fileMenu", signal: "open" },
            { tag: "project tile", component: projectTile, menu: "tileMenu", signal: "open" },
            { tag: "scheduled payment", component: scheduleRow, menu: "rowMenu", signal: "opened" },
            { tag: "payee", component: payeeRow, menu: "rowMenu", signal: "opened" },
            { tag: "sidebar chat", component: chatRow, menu: "chatMenu", signal: "open" },
            { tag: "automation", component: automationRow, menu: "rowMenu", signal: "open" },
            { tag: "calendar chip", component: calChip, menu: "calItemMenu", signal: "open" },
            { tag: "calendar block", component: calBlock, menu: "calItemMenu", signal: "open" },
            { tag: "task card", component: boardCard, menu: "calItemMenu", signal: "open" },
            { tag: "task card's title", component: boardCard, target: "cardTitle", menu: "calItemMenu", signal: "open" },
            { tag: "task card's action", component: boardCard, target: "cardAction", menu: "calItemMenu", signal: "advance" },
            { tag: "saved site", component: savedSites, target: "siteChip", menu: "siteMenu", signal: "open" },
        ]
    }
    function test_rightClickOnlyOpensTheMenu_data() { return cases() }

    function test_rightClickOnlyOpensTheMenu(data) {
        const item = createTemporaryObject(data.component, test, { x: 20, y: 20 })
        opens.clear()
        opens.signalName = data.signal
        opens.target = item
        waitForRendering(item)
        // Where the right click lands: the row itself, or a button inside it.
        const target = data.target ? findChild(item, data.target) : item
        verify(target, data.target)
        const x = data.target ? target.width / 2 : 30
        const y = data.target ? target.height / 2 : Math.min(20, target.height / 2)
        mouseClick(target, x, y, Qt.RightButton)
        // A menu made the first time it opens is found once it is there; a list's row holds its own.
        const found = () => findChild(item, data.menu) || findChild(target.parent, data.menu)
        tryVerify(() => found() !== null)
        const menu = found()
        tryCompare(menu, "opened", true)
        wait(50)
        compare(opens.count, 0)
        verify(menu.opened)
        menu.close()
        tryCompare(menu, "opened", false)
        mouseClick(target, x, y)
        compare(opens.count, 1)
        verify(!menu.opened)
    }

    function test_pickOneFieldsOpenTheAppsMenu_data() {
        return [
            { tag: "sheet field", component: menuField, marked: 1, count: 3 },
            { tag: "payment field", component: payMenuField, marked: 1, count: 2 },
        ]
    }
    function test_pickOneFieldsOpenTheAppsMenu(data) {
        const field = createTemporaryObject(data.component, test, { x: 20, y: 20 })
        const menu = findChild(field, "menuFieldMenu")
        waitForRendering(field)
        mouseClick(field)
        tryCompare(menu, "opened", true)
        compare(menu.minimumWidth, 300)  // the app's menu, as wide as its field
        const rows = []
        for (let i = 0; i < menu.count; ++i)
            if (menu.itemAt(i) && menu.itemAt(i).marked !== undefined) rows.push(menu.itemAt(i))
        compare(rows.length, data.count)
        for (let i = 0; i < rows.length; ++i)
            compare(rows[i].marked, i === data.marked, "row " + i)
        menu.close()
        tryCompare(menu, "opened", false)
    }
}
