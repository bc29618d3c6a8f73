import QtQuick
import QtTest
import Brisel

// The new-project sheet on the chat root: the taken-name notice, Return creates, the description
// rules, and the new project's page is open afterwards.
TestCase {
    id: test
    name: "NewProjectSheet"
    when: windowShown
    width: 600
    height: 700
    visible: true

    Component {
        id: sheetView
        NewProjectSheet { height: 600; app: chatApp }
    }

    function init() {
        chatApp.model.projectOpen = ""
        for (const name of ["Research", "Ladder", "Plain"]) chatApp.model.deleteProject(name)
        chatApp.toasts.dismiss()
    }

    function field(sheet, name) { return findChild(sheet, name).input }
    function type(sheet, name, text) {
        const input = field(sheet, name)
        input.forceActiveFocus()
        input.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of text) keyClick(c)
    }

    function test_aTakenNameShowsTheNoticeAndDisablesCreate() {
        const first = createTemporaryObject(sheetView, test)
        type(first, "nameField", "Research")
        findChild(first, "createButton").clicked()
        compare(chatApp.model.projectOpen, "Research")

        const sheet = createTemporaryObject(sheetView, test)
        const notice = findChild(sheet, "takenNotice")
        verify(!notice.visible)
        type(sheet, "nameField", "Research")
        verify(notice.visible)
        verify(!findChild(sheet, "createButton").enabled)
        keyClick(Qt.Key_Return)
        compare(sheet.state.taken, true)
        keyClick(Qt.Key_Backspace)
        verify(!notice.visible)
        verify(findChild(sheet, "createButton").enabled)
    }

    function test_returnInEitherFieldCreatesWithTheDescriptionRules() {
        const sheet = createTemporaryObject(sheetView, test)
        const dismissed = createTemporaryObject(spyComponent, test, { target: sheet, signalName: "dismiss" })
        type(sheet, "nameField", "  Ladder ")
        mouseClick(findChild(sheet, "kind_Research"))
        compare(sheet.state.templateName, "Research")
        type(sheet, "descField", "   ")
        keyClick(Qt.Key_Return)
        compare(dismissed.count, 1)
        compare(chatApp.model.projectOpen, "Ladder")
        tryCompare(chatApp.toasts, "text", "Project created")

        const blank = createTemporaryObject(sheetView, test)
        type(blank, "nameField", "Plain")
        keyClick(Qt.Key_Return)
        compare(chatApp.model.projectOpen, "Plain")
    }

    Component { id: spyComponent; SignalSpy {} }
}
