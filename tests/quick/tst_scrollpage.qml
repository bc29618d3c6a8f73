import QtQuick
import QtTest
import Brisel

// The workspace pages' scrolling frame and list row: the column's width and place for page areas
// narrower and wider than the maximum plus the margins, in both layouts; the top and bottom space;
// and rows with and without a subtitle, clicked anywhere.
TestCase {
    id: test
    name: "ScrollPage"
    when: windowShown
    visible: true
    width: 1200
    height: 600

    Component {
        id: pageComponent
        ScrollPage {
            id: page
            property real contentHeight: 100
            Rectangle { width: page.column.width; height: page.contentHeight; color: Theme.subtle }
        }
    }
    Component {
        id: rowComponent
        ListButton { width: 320; symbol: "bubble.left"; title: "Weekly review" }
    }
    Component { id: spyComponent; SignalSpy {} }

    function test_theColumnIsCentredAndAtMostTheMaximumWide_data() {
        return [
            { tag: "wide, regular", area: 1000, compact: false, max: 720, x: 140, width: 720 },
            { tag: "wide, compact", area: 1000, compact: true, max: 720, x: 140, width: 720 },
            { tag: "exactly the maximum plus margins", area: 784, compact: false, max: 720, x: 32, width: 720 },
            { tag: "narrow, regular", area: 600, compact: false, max: 720, x: 32, width: 536 },
            { tag: "narrow, compact", area: 600, compact: true, max: 720, x: 16, width: 568 },
            { tag: "projects, wide", area: 1200, compact: false, max: 1040, x: 80, width: 1040 },
            { tag: "detail, narrow", area: 700, compact: true, max: 760, x: 16, width: 668 },
        ]
    }
    function test_theColumnIsCentredAndAtMostTheMaximumWide(data) {
        const page = createTemporaryObject(pageComponent, test,
                                           { width: data.area, height: 400, compact: data.compact, maxWidth: data.max })
        compare(page.column.width, data.width)
        compare(page.column.x, data.x)
        compare(page.column.y, data.compact ? 12 : 36)
    }

    function test_tallContentScrollsWithRoomBelowIt() {
        const page = createTemporaryObject(pageComponent, test, { width: 800, height: 400, contentHeight: 1000 })
        compare(page.flickable.contentHeight, 36 + 1000 + 48)
        const brief = createTemporaryObject(pageComponent, test, { width: 800, height: 400, contentHeight: 50, compact: true })
        compare(brief.flickable.contentHeight, 12 + 50 + 48)
        compare(brief.column.y, 12)
    }

    function test_rowsWithAndWithoutASubtitle() {
        const plain = createTemporaryObject(rowComponent, test)
        const withSubtitle = createTemporaryObject(rowComponent, test, { subtitle: "3 chats, last today" })
        verify(withSubtitle.implicitHeight > plain.implicitHeight)
        const lengthy = createTemporaryObject(rowComponent, test, {
            title: "A title far too long for the one line that the row gives it, however wide the list is",
            subtitle: "A subtitle that goes on and on, long enough that it cannot fit on a single line of the row"
        })
        const title = findChild(lengthy, "listButtonTitle")
        const subtitle = findChild(lengthy, "listButtonSubtitle")
        compare(title.lineCount, 1)
        verify(title.truncated)
        verify(subtitle.lineCount > 1)
        verify(!findChild(plain, "listButtonSubtitle").visible)
    }

    function test_aClickAnywhereInTheRowRunsItsActionOnce() {
        const row = createTemporaryObject(rowComponent, test)
        const clicks = spyComponent.createObject(test, { target: row, signalName: "clicked" })
        mouseClick(row, row.width - 60, row.height / 2)  // between the title and the chevron
        compare(clicks.count, 1)
        mouseClick(row, 2, 2)  // the padding
        compare(clicks.count, 2)
    }
}
