import QtQuick
import QtTest
import Brisel

// The Files page on the chat root (whose assistant answers a file at once): the route shows it;
// adding three files of which one cannot be copied counts two; search and filter; two tabs, closing
// the front one; the zoom keys (absent on a PDF); delete from a row's menu; Ask on a text file starts
// a chat with the file and the question, and is disabled on a picture; leaving the page closes
// every tab.
TestCase {
    id: test
    name: "FilesPage"
    when: windowShown
    width: 1100
    height: 860
    visible: true

    readonly property var store: chatApp.library

    Component {
        id: pageView
        FilesPage { width: 1000; height: 820; app: chatApp }
    }
    Component {
        id: routeView
        RouteDetail { width: 1000; height: 820; app: chatApp }
    }

    // Every file of the library, to empty it between tests.
    FileListModel { id: library; store: chatApp.library }
    // The id of the file at `row` of a list (its first role).
    function idAt(list, row) { return list.data(list.index(row, 0), 257) }

    function init() {
        store.closeAll()
        while (store.count > 0) store.removeId(idAt(library, 0))
        chatApp.toasts.dismiss()
        chatApp.model.openPage("home")
    }
    function rowsOf(page) { return findChild(page, "fileRows") }
    function rowNamed(page, name) {
        const rows = rowsOf(page)
        for (let i = 0; i < rows.children.length; ++i) {
            const entry = rows.children[i]
            if (entry.name === name) return entry.children[0]
        }
        return null
    }
    function shownNames(page) {
        const out = []
        const rows = rowsOf(page)
        for (let i = 0; i < rows.children.length; ++i)
            if (rows.children[i].name !== undefined) out.push(rows.children[i].name)
        return out
    }
    // Adds the files as the dialog would give them back, and waits for their copies.
    function add(page, files) {
        const before = store.count
        const urls = files.map((f) => f[1] === null ? chatFixtures.missingFile(f[0])
                                    : f[1] === "picture" ? chatFixtures.writePicture(f[0])
                                    : f[1] === "pdf" ? chatFixtures.writePdf(f[0], "Hello from a PDF")
                                    : chatFixtures.writeFile(f[0], f[1]))
        page.imported(urls)
        tryVerify(() => store.count > before || chatApp.toasts.hasToast)
    }
    function viewerOf(page) { return findChild(page, "fileViewer") }

    function test_theRouteShowsThePageAndLeavingItClosesEveryTab() {
        const detail = createTemporaryObject(routeView, test)
        chatApp.model.openPage("files")
        tryVerify(() => detail.page && detail.page.objectName === "filesPage")
        const page = detail.page
        verify(findChild(page, "filesEmpty").visible)
        verify(!findChild(page, "kindFilter").visible)
        add(page, [["a.md", "# A"], ["b.txt", "B"]])
        tryCompare(store, "count", 2)
        store.openId(idAt(page.list, 0))
        tryVerify(() => viewerOf(page) !== null)
        chatApp.model.openPage("home")
        tryVerify(() => detail.page.objectName !== "filesPage")
        compare(store.openCount, 0)
        chatApp.model.openPage("files")
        tryVerify(() => detail.page && detail.page.objectName === "filesPage")
        verify(viewerOf(detail.page) === null)
    }

    function test_addSearchFilterAndDelete() {
        const page = createTemporaryObject(pageView, test)
        add(page, [["q3-report.csv", "a,b\n1,2\n"], ["broken.txt", null], ["plan.docx", "x"]])
        tryCompare(store, "count", 2)
        tryCompare(chatApp.toasts, "text", "2 files added")
        compare(shownNames(page), ["q3-report.csv", "plan.docx"])
        // The search is case-insensitive; no match says what was searched.
        const field = findChild(page, "searchField")
        field.forceActiveFocus()
        keyClick("Q")
        keyClick("3")
        compare(page.list.query, "Q3")
        compare(shownNames(page), ["q3-report.csv"])
        verify(findChild(page, "clearSearch").visible)
        page.list.query = "zebra"
        verify(findChild(page, "noMatch").visible)
        compare(findChild(page, "noMatch").text, "No files match \"zebra\".")
        mouseClick(findChild(page, "clearSearch"))
        compare(page.list.query, "")
        // Docs lists the unknown kind; PDFs has none.
        page.list.group = 1
        compare(shownNames(page), ["plan.docx"])
        page.list.group = 2
        compare(findChild(page, "noMatch").text, "No files of this type yet.")
        page.list.group = 0
        // Delete from the row's menu: the row goes at once and the toast names the file.
        waitForRendering(page)
        const table = findChild(rowNamed(page, "q3-report.csv"), "fileMenu")
        table.popup()
        tryCompare(table, "opened", true)
        compare(table.itemAt(1).text, "Ask Brisel about it")
        verify(table.itemAt(1).visible)
        table.close()
        tryCompare(table, "opened", false)
        const row = rowNamed(page, "plan.docx")
        const menu = findChild(row, "fileMenu")
        mouseClick(row, 20, row.height / 2, Qt.RightButton)
        tryCompare(menu, "opened", true)
        compare(menu.itemAt(0).text, "Open")
        verify(!menu.itemAt(1).visible)
        compare(menu.itemAt(3).text, "Delete")
        menu.itemAt(3).triggered()
        menu.close()
        compare(shownNames(page), ["q3-report.csv"])
        compare(chatApp.toasts.text, "plan.docx deleted")
    }

    function test_tabsZoomAndAsk() {
        const page = createTemporaryObject(pageView, test)
        add(page, [["notes.md", "Line one\nLine two\n"], ["photo.png", "picture"], ["paper.pdf", "pdf"]])
        tryCompare(store, "count", 3)
        // Open two tabs from the rows, then close the front one.
        waitForRendering(page)
        mouseClick(rowNamed(page, "notes.md"))
        tryVerify(() => viewerOf(page) !== null)
        const viewer = viewerOf(page)
        const state = viewer.viewerState
        compare(state.shownName, "notes.md")
        tryCompare(state, "body", "text")
        compare(state.text, "Line one\nLine two\n")
        compare(state.textLines, ["Line one", "Line two"])
        // Each line is a row of the page, made as it comes into view.
        const filePage = findChild(viewer, "filePage")
        tryCompare(filePage, "count", 2)
        tryVerify(() => findChild(filePage, "textLine") !== null)
        compare(findChild(filePage, "textLine").text, "Line one")
        store.openId(idAt(page.list, 2))
        compare(state.shownName, "paper.pdf")
        compare(store.openCount, 2)
        // A PDF has no zoom tools and no zoom keys; Ask is on.
        verify(!findChild(viewer, "zoomOut").visible)
        keyClick(Qt.Key_Minus, Qt.ControlModifier)
        compare(state.zoom, 1)
        verify(findChild(viewer, "askButton").available)
        let front = null
        const strip = findChild(viewer, "tabRow")
        for (let i = 0; i < strip.children.length; ++i)
            if (strip.children[i].objectName === "fileTab" && strip.children[i].active) front = strip.children[i]
        verify(front !== null)
        compare(front.name, "paper.pdf")
        mouseClick(findChild(front, "tabClose"))
        compare(store.openCount, 1)
        compare(state.shownName, "notes.md")
        // The zoom keys: three steps down from 100% give 70%, the reset 100%.
        verify(findChild(viewer, "zoomOut").visible)
        for (let i = 0; i < 3; ++i) keyClick(Qt.Key_Minus, Qt.ControlModifier)
        compare(state.zoomText, "70%")
        keyClick(Qt.Key_0, Qt.ControlModifier)
        compare(state.zoomText, "100%")
        keyClick(Qt.Key_Equal, Qt.ControlModifier)
        compare(state.zoomText, "110%")
        // A picture: Ask is drawn disabled and does nothing; "Open in its app" opens the copy.
        store.openId(idAt(page.list, 1))
        compare(state.shownName, "photo.png")
        const ask = findChild(viewer, "askButton")
        verify(!ask.available)
        compare(ask.opacity, 0.45)
        compare(state.askTip, "Brisel can't read this kind of file yet")
        const chatsBefore = chatApp.model.recents.length
        mouseClick(ask)
        wait(50)
        compare(chatApp.model.recents.length, chatsBefore)
        mouseClick(findChild(viewer, "quickLook"))
        verify(chatFixtures.opened().length > 0)
        // Ask on the text file: the viewer closes, a new chat carries the file and the question.
        store.openId(idAt(page.list, 0))
        compare(state.shownName, "notes.md")
        mouseClick(findChild(viewer, "askButton"))
        tryCompare(store, "openCount", 0)
        tryVerify(() => cardFixtures.lastUserText(chatApp.model) === "What's in notes.md? Give me the key points.")
        const attached = chatFixtures.lastAttachment(chatApp.model)
        compare(attached.name, "notes.md")
        compare(attached.source, "Files")
        verify(attached.text.indexOf("Line two") >= 0)
    }
}
