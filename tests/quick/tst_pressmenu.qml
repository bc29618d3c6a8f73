import QtQuick
import QtTest
import Brisel

// The pick-one fields of the money and payment sheets open the app's own menu, with the current
// choice marked.
TestCase {
    id: test
    name: "PressMenu"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component { id: menuField; MenuField { width: 300; current: "Base"; options: ["Ethereum", "Base", "Arbitrum"] } }
    Component { id: payMenuField; PayMenuField { width: 300; selection: "week"; options: [["day", "Daily"], ["week", "Weekly"]] } }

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
