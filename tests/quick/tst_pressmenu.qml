import QtQuick
import QtTest
import Brisel

// A button with a context menu: a right click opens the menu and nothing else, wherever the menu
// then lands under the pointer; a left click still opens the item. The pick-one fields of the money
// and payment sheets open the app's own menu, with the current choice marked.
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
    SignalSpy { id: opens }
    Component { id: menuField; MenuField { width: 300; current: "Base"; options: ["Ethereum", "Base", "Arbitrum"] } }
    Component { id: payMenuField; PayMenuField { width: 300; selection: "week"; options: [["day", "Daily"], ["week", "Weekly"]] } }

    function cases() {
        return [
            { tag: "file row", component: fileRow, menu: "fileMenu", signal: "open" },
            { tag: "project tile", component: projectTile, menu: "tileMenu", signal: "open" },
            { tag: "scheduled payment", component: scheduleRow, menu: "rowMenu", signal: "opened" },
            { tag: "payee", component: payeeRow, menu: "rowMenu", signal: "opened" },
        ]
    }
    function test_rightClickOnlyOpensTheMenu_data() { return cases() }

    function test_rightClickOnlyOpensTheMenu(data) {
        const item = createTemporaryObject(data.component, test, { x: 20, y: 20 })
        opens.clear()
        opens.signalName = data.signal
        opens.target = item
        waitForRendering(item)
        mouseClick(item, 30, 20, Qt.RightButton)
        // A menu made the first time it opens is found once it is there.
        tryVerify(() => findChild(item, data.menu) !== null)
        const menu = findChild(item, data.menu)
        tryCompare(menu, "opened", true)
        wait(50)
        compare(opens.count, 0)
        verify(menu.opened)
        menu.close()
        tryCompare(menu, "opened", false)
        mouseClick(item, 30, 20)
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
