import QtQuick
import QtTest
import Brisel

// A long list inside a scrolled page: made in one go with its page given and the page's height
// following the list's (no binding loop: the suite fails on any warning), only the rows near the
// visible part made, and the rows under the visible part wherever the page scrolls, at their place
// in the list.
TestCase {
    id: test
    name: "WindowedList"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: pageComponent
        Flickable {
            id: page
            property alias list: rows
            property bool varied: true
            width: 400
            height: 300
            contentHeight: rows.height + 48
            WindowedList {
                id: rows
                y: 24
                width: page.width
                viewport: page
                model: 400
                delegate: Rectangle {
                    required property int index
                    objectName: "row" + index
                    width: rows.width
                    // Rows of three heights, so that the list's height is only known from its rows
                    // (and estimated until all are seen); else all 30 points.
                    height: page.varied ? 20 + (index % 3) * 10 : 30
                }
            }
        }
    }

    function madeRows(list) {
        let made = []
        const walk = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName.startsWith("row") && child.visible) made.push(child)
                walk(child)
            }
        }
        walk(list)
        return made
    }

    // The row under the page's point (x, y) of its visible part, or null.
    function rowAt(page, y) {
        const inList = page.list.mapFromItem(page, 10, y)
        const made = madeRows(page.list)
        for (let i = 0; i < made.length; ++i) {
            const p = made[i].mapFromItem(page.list, inList.x, inList.y)
            if (p.y >= 0 && p.y < made[i].height) return made[i]
        }
        return null
    }

    function test_onlyTheRowsNearTheVisiblePartAreMade() {
        const page = createTemporaryObject(pageComponent, test)
        waitForRendering(page)
        verify(page.list.height > 10000)
        const made = madeRows(page.list)
        verify(made.length > 0)
        verify(made.length < 60, "rows made: " + made.length)
        compare(rowAt(page, 30).objectName, "row0")
    }

    function test_theRowsUnderTheVisiblePartFollowTheScroll_data() {
        return [
            { tag: "a little way down", contentY: 1000 },
            { tag: "half way", contentY: 6000 },
            { tag: "the end", contentY: 12048 - 300 },
            { tag: "back to the top", contentY: 0 },
        ]
    }
    function test_theRowsUnderTheVisiblePartFollowTheScroll(data) {
        const page = createTemporaryObject(pageComponent, test, { varied: false })
        waitForRendering(page)
        compare(page.list.height, 12000)
        page.contentY = data.contentY
        waitForRendering(page)
        // 400 rows of 30 points, the list 24 points down the page.
        for (const y of [5, 150, 295]) {
            const inList = data.contentY + y - 24
            if (inList < 0 || inList >= 12000) continue  // the page's margins
            const r = Math.floor(inList / 30)
            const row = rowAt(page, y)
            verify(row !== null, "no row at " + y)
            compare(row.objectName, "row" + r, "at " + y)
            compare(page.list.mapFromItem(row, 0, 0).y, 30 * r)
        }
        verify(madeRows(page.list).length < 60)
    }
}
