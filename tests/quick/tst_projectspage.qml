import QtQuick
import QtTest
import Brisel

// The Projects page on the chat root: the empty list and the three ways to the new-project sheet
// (Ctrl+Shift+N only on the list), a tile that opens its detail and Ctrl+[ back, a chat started from
// the project's composer, a chat deleted after the question (and kept after Cancel), the
// instructions editor (the template, Save only after a change, Ctrl+S, Close dropping the edit), the
// Files tab's header, a pending tab request, and the rename prompt opening on the current name.
TestCase {
    id: test
    name: "ProjectsPage"
    when: windowShown
    width: 1100
    height: 860
    visible: true

    Component {
        id: routeView
        RouteDetail { width: 1040; height: 820; app: chatApp }
    }

    function clearProjects() {
        chatApp.model.projectOpen = ""
        const names = []
        const probe = createTemporaryObject(stateView, test)
        for (let i = 0; i < probe.tiles.count; ++i) names.push(probe.tiles.get(i).name)
        for (const n of names) chatApp.model.deleteProject(n)
    }
    Component { id: stateView; ProjectsPageState { model: chatApp.model } }

    function init() {
        chatApp.model.stopReply()
        clearProjects()
        chatApp.toasts.dismiss()
        chatApp.model.openPage("home")
    }
    function openPage() {
        const detail = createTemporaryObject(routeView, test)
        chatApp.model.openPage("projects")
        tryVerify(() => detail.page && detail.page.objectName === "projectsPage")
        waitForRendering(detail.page)
        return detail
    }
    function create(page, name) {
        mouseClick(findChild(page, "newProject"))
        tryVerify(() => findChild(page, "newProjectPopup").opened)
        const sheet = findChild(page, "newProjectPopup").contentItem.item
        const input = findChild(sheet, "nameField").input
        input.forceActiveFocus()
        for (const c of name) keyClick(c)
        keyClick(Qt.Key_Return)
        tryVerify(() => !page.creating)
        tryCompare(page, "detailShown", true)
    }

    function test_theEmptyListAndTheWaysToTheNewProjectSheet() {
        const page = openPage().page
        verify(findChild(page, "projectsEmpty").visible)
        const popup = findChild(page, "newProjectPopup")
        for (const way of ["button", "shortcut", "empty"]) {
            if (way === "button") mouseClick(findChild(page, "newProject"))
            else if (way === "empty") mouseClick(findChild(page, "emptyNewProject"))
            else keySequence("Ctrl+Shift+N")
            tryVerify(() => popup.opened, 3000, way)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.opened && !page.creating, 3000, way)
        }
        create(page, "Research")
        compare(chatApp.model.projectOpen, "Research")
        // On a project's detail the shortcut opens nothing.
        keySequence("Ctrl+Shift+N")
        wait(50)
        verify(!popup.opened)
        keySequence("Ctrl+[")
        tryCompare(page, "detailShown", false)
        verify(!findChild(page, "projectsEmpty").visible)
        const tile = findChild(page, "projectTile_Research")
        verify(tile)
        compare(findChild(tile, "tileChats").text, "0 chats")
        verify(tile.height >= 150)
        mouseClick(tile)
        tryCompare(page, "detailShown", true)
        compare(chatApp.model.route, "projects")
    }

    function test_aChatFromTheComposerAndAChatDeletedAfterTheQuestion() {
        const root = openPage()
        create(root.page, "Ladder")
        let detail = root.page.detailView
        compare(findChild(detail, "noChats").visible, true)
        compare(detail.projects.chatsTitle, "Chats 0")
        const composer = findChild(detail, "projectComposer")
        compare(composer.placeholder, "Start a chat in Ladder")
        composer.field.forceActiveFocus()
        for (const c of "hello") keyClick(c)
        keyClick(Qt.Key_Return)
        // The new chat shows on the home route and belongs to the project.
        tryCompare(chatApp.model, "route", "home")
        compare(chatApp.model.chatProject, "Ladder")
        chatApp.model.stopReply()
        tryCompare(chatApp.model, "busy", false)
        const chatId = chatApp.model.currentID
        verify(chatId.length > 0)
        // Back to the project: its chat is listed.
        chatApp.model.openPage("projects")
        chatApp.model.projectOpen = "Ladder"
        tryVerify(() => root.page.objectName === "projectsPage" && root.page.detailView !== null)
        detail = root.page.detailView
        tryCompare(detail.projects, "chatsTitle", "Chats 1")
        verify(!findChild(detail, "noChats").visible)
        // A right click on a row offers its menu and stays on the project.
        const row = findChild(detail, "chatRow")
        verify(row)
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        const rowMenu = findChild(row, "chatMenu")
        tryVerify(() => rowMenu.opened)
        wait(50)
        compare(chatApp.model.route, "projects")
        verify(detail.visible)
        rowMenu.close()
        tryVerify(() => !rowMenu.opened)
        // A row opens its chat on the home route.
        mouseClick(row)
        tryCompare(chatApp.model, "route", "home")
        compare(chatApp.model.currentID, chatId)
        chatApp.model.openPage("projects")
        chatApp.model.projectOpen = "Ladder"
        tryVerify(() => root.page.objectName === "projectsPage" && root.page.detailView !== null)
        detail = root.page.detailView
        // Delete, then Cancel, keeps it; Delete, then Delete, removes it and the open thread.
        detail.askDelete(chatId, "hello")
        tryVerify(() => detail.chatQuestion.opened)
        compare(findChild(detail.chatQuestion.contentItem, "deleteMessage").text,
                "\"hello\" and its messages are removed from this device.")
        mouseClick(findChild(detail.chatQuestion.contentItem, "cancelDelete"))
        tryVerify(() => !detail.chatQuestion.opened)
        compare(detail.confirmDelete, null)
        compare(detail.projects.chatsTitle, "Chats 1")
        detail.askDelete(chatId, "hello")
        tryVerify(() => detail.chatQuestion.opened)
        mouseClick(findChild(detail.chatQuestion.contentItem, "confirmDelete"))
        tryCompare(detail.projects, "chatsTitle", "Chats 0")
        compare(chatApp.model.currentID, "")
    }

    function test_theInstructionsEditor() {
        const page = openPage().page
        create(page, "Notes")
        const detail = page.detailView
        detail.tab = "instructions"
        tryVerify(() => detail.tabView && detail.tabView.objectName !== "chatList")
        const view = detail.tabView
        verify(findChild(view, "noInstructions").visible)
        mouseClick(findChild(view, "editInstructions"))
        verify(view.editing)
        compare(view.text, "# Notes\n\nWhat Brisel should know in every chat of this project: the goal, rules to follow, how to reply.")
        const save = findChild(view, "saveInstructions")
        verify(!save.enabled)
        // Ctrl+S with the text unchanged stores nothing.
        keySequence("Ctrl+S")
        verify(view.editing)
        const editor = findChild(view, "instructionsEditor")
        editor.cursorPosition = editor.length
        keyClick("!")
        verify(save.enabled)
        // Close drops the edit (clicked past the double-click interval of the Edit click).
        wait(Qt.styleHints.mouseDoubleClickInterval + 50)
        mouseClick(findChild(view, "editInstructions"))
        verify(!view.editing)
        verify(findChild(view, "noInstructions").visible)
        wait(Qt.styleHints.mouseDoubleClickInterval + 50)
        mouseClick(findChild(view, "editInstructions"))
        editor.forceActiveFocus()
        editor.cursorPosition = editor.length
        for (const c of "\nBe brief.") keyClick(c === "\n" ? Qt.Key_Return : c)
        keySequence("Ctrl+S")
        verify(!view.editing)
        tryCompare(chatApp.toasts, "text", "Instructions saved")
        const shown = findChild(view, "shownInstructions")
        verify(shown.visible)
        compare(shown.text, "What Brisel should know in every chat of this project: the goal, rules to follow, how to reply.\nBe brief.")
        // Another tab and back shows the stored text, not an editor.
        mouseClick(findChild(view, "editInstructions"))
        detail.tab = "chats"
        detail.tab = "instructions"
        tryVerify(() => detail.tabView && detail.tabView.editing === false && findChild(detail.tabView, "shownInstructions").visible)
    }

    // A name typed past the bound keeps its first 200 characters; the delete question names it
    // short, its buttons inside the window.
    function test_aLongNameIsBoundedAndItsDeleteQuestionIsShort() {
        const detailHost = openPage()
        const page = detailHost.page
        const typed = "Quarterly treasury rebalancing across every network ".repeat(6)
        create(page, typed)
        const name = typed.slice(0, NameRules.maxLength).trim()  // kept without the space it ends on
        compare(chatApp.model.projectOpen, name)
        const detail = page.detailView
        detail.actions.remove()
        tryVerify(() => detail.actions.deleting)
        compare(findChild(detail.actions, "deleteTitle").text, "Delete " + name.slice(0, 39).trim() + "\u2026?")
        for (const button of ["cancelDelete", "confirmDelete"]) {
            const item = findChild(detail.actions, button)
            const at = item.mapToItem(detailHost, 0, 0)
            verify(at.x >= 0 && at.y >= 0 && at.x + item.width <= detailHost.width && at.y + item.height <= detailHost.height, button)
        }
        keyClick(Qt.Key_Escape)
        tryVerify(() => !detail.actions.deleting)
    }

    function test_theFilesTabARequestAndTheRenamePrompt() {
        const page = openPage().page
        create(page, "Docs")
        keySequence("Ctrl+[")
        tryCompare(page, "detailShown", false)
        // A pending request of the detail's own opens its tab and is taken.
        chatApp.model.openPage("projects", "files")
        chatApp.model.projectOpen = "Docs"
        tryVerify(() => page.detailView !== null)
        const detail = page.detailView
        compare(detail.tab, "files")
        compare(chatApp.model.tabRequest, "")
        tryCompare(findChild(detail.tabView, "filesHeader"), "text", "Files you add here stay on this device.")
        // Two files added from the tab are counted in the toast and the header.
        const tab = detail.tabView
        tab.picked([chatFixtures.writeFile("outline.md", "# Outline"), chatFixtures.writeFile("todo.txt", "x")])
        tryCompare(chatApp.toasts, "text", "2 files added")
        tryCompare(findChild(tab, "filesHeader"), "text", "2 files")
        // The rename prompt opens on the current name, also after a refused rename.
        detail.actions.rename()
        tryVerify(() => detail.actions.renaming)
        const field = findChild(detail.actions, "projectNameField")
        compare(field.text, "Docs")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !detail.actions.renaming)
        detail.actions.remove()
        tryVerify(() => detail.actions.deleting)
        compare(findChild(detail.actions, "deleteTitle").text, "Delete Docs?")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !detail.actions.deleting)
        // Renamed from the page's menu: the page follows the new name.
        detail.actions.rename()
        tryVerify(() => detail.actions.renaming)
        field.input.selectAll()
        for (const c of "Papers") keyClick(c)
        keyClick(Qt.Key_Return)
        tryCompare(chatApp.model, "projectOpen", "Papers")
        tryVerify(() => page.detailView !== null && page.detailView.name === "Papers")
        // Renamed and deleted from the tile's menu.
        keySequence("Ctrl+[")
        tryCompare(page, "detailShown", false)
        const tile = findChild(page, "projectTile_Papers")
        const tileActions = findChild(tile, "tileActions")
        tileActions.rename()
        tryVerify(() => tileActions.renaming)
        compare(findChild(tileActions, "projectNameField").text, "Papers")
        keyClick(Qt.Key_Escape)
        tileActions.remove()
        tryVerify(() => tileActions.deleting)
        mouseClick(findChild(tileActions, "confirmDelete"))
        tryVerify(() => findChild(page, "projectTile_Papers") === null)
        verify(findChild(page, "projectsEmpty").visible)
    }
}
