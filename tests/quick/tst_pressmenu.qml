import QtQuick
import QtTest
import Brisel

// A button with a context menu: a right click opens the menu and nothing else, wherever the menu
// then lands under the pointer; a left click still opens the item.
TestCase {
    id: test
    name: "PressMenu"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component { id: fileRow; FileRow { width: 400; name: "notes.md"; details: "Text, 1 KB"; when: "Today" } }
    Component { id: projectTile; ProjectTile { width: 220; name: "Taxes"; desc: "Receipts"; chats: "1 chat" } }
    SignalSpy { id: opens; signalName: "open" }

    function cases() {
        return [
            { tag: "file row", component: fileRow, menu: "fileMenu" },
            { tag: "project tile", component: projectTile, menu: "tileMenu" },
        ]
    }
    function test_rightClickOnlyOpensTheMenu_data() { return cases() }

    function test_rightClickOnlyOpensTheMenu(data) {
        const item = createTemporaryObject(data.component, test, { x: 20, y: 20 })
        const menu = findChild(item, data.menu)
        opens.clear()
        opens.target = item
        waitForRendering(item)
        mouseClick(item, 30, 20, Qt.RightButton)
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
}
