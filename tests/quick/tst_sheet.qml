import QtQuick
import QtQuick.Layouts
import QtTest
import Brisel

// The sheet scaffold: its footer row only when given one, its height range and fixed width, the
// one-line title beside a close button that keeps its size, and closing by button or Escape.
TestCase {
    id: test
    name: "SheetScaffold"
    when: windowShown
    width: 900
    height: 800
    // Shown, so that the sheets take real clicks.
    visible: true

    Component {
        id: withFoot
        SheetScaffold {
            title: "New project"
            width: 420
            Text { text: "Body" }
            foot: [Item { Layout.fillWidth: true }, AccentButton { text: "Create" }]
        }
    }
    Component {
        id: withoutFoot
        SheetScaffold {
            title: "New project"
            width: 420
            Text { text: "Body" }
        }
    }
    Component {
        id: tallBody
        SheetScaffold {
            title: "Tall"
            width: 360
            Rectangle { width: 10; height: 2000 }
        }
    }
    SignalSpy { id: dismissed; signalName: "dismiss" }

    function test_footerRowOnlyWhenGiven() {
        const sheet = createTemporaryObject(withFoot, test)
        const footer = findChild(sheet, "sheetFooter")
        const body = findChild(sheet, "sheetBody")
        const paper = findChild(sheet, "sheetPaper")
        verify(sheet.hasFoot)
        verify(footer.visible)
        verify(findChild(sheet, "sheetFooterLine").visible)
        compare(body.y + body.height, paper.height - footer.height)

        const bare = createTemporaryObject(withoutFoot, test)
        verify(!bare.hasFoot)
        verify(!findChild(bare, "sheetFooter").visible)
        verify(!findChild(bare, "sheetFooterLine").visible)
        const bareBody = findChild(bare, "sheetBody")
        compare(bareBody.y + bareBody.height, findChild(bare, "sheetPaper").height)
    }

    function test_heightStaysInRangeAndWidthIsFixed_data() {
        return [{ tag: "ideal", height: -1, drawn: 460 },
                { tag: "too short", height: 50, drawn: 200 },
                { tag: "too tall", height: 2000, drawn: 640 },
                { tag: "inside", height: 500, drawn: 500 }]
    }
    function test_heightStaysInRangeAndWidthIsFixed(data) {
        const sheet = createTemporaryObject(tallBody, test)
        if (data.height >= 0) sheet.height = data.height
        const paper = findChild(sheet, "sheetPaper")
        compare(paper.height, data.drawn)
        compare(paper.width, 360)
    }

    function test_longTitleIsCutAndTheCloseButtonKeepsItsSize() {
        const sheet = createTemporaryObject(withoutFoot, test,
                                            { title: "A title far too long to fit on the one line of its row", width: 260 })
        const title = findChild(sheet, "sheetTitle")
        const close = findChild(sheet, "sheetClose")
        verify(title.truncated)
        compare(title.lineCount, 1)
        compare(close.width, 28)
        compare(close.height, 28)
        verify(title.x + title.width <= close.x)
    }

    function test_onlyTallBodiesScroll() {
        const small = createTemporaryObject(withoutFoot, test)
        const shortFlick = findChild(small, "sheetBody").flickable
        verify(!shortFlick.interactive)
        compare(shortFlick.boundsBehavior, Flickable.StopAtBounds)

        const tall = createTemporaryObject(tallBody, test)
        const tallFlick = findChild(tall, "sheetBody").flickable
        verify(tallFlick.interactive)
        compare(tallFlick.boundsBehavior, Flickable.DragOverBounds)
        tallFlick.flick(0, -3000)
        tryVerify(() => tallFlick.contentY > 0)
    }

    function test_closeButtonAndEscapeDismiss() {
        const sheet = createTemporaryObject(withFoot, test)
        dismissed.target = sheet
        dismissed.clear()
        mouseClick(findChild(sheet, "sheetClose"))
        compare(dismissed.count, 1)
        sheet.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(dismissed.count, 2)
    }
}
