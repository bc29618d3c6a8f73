import QtQuick
import QtTest
import Brisel

// The model sheet and prompt over a real model store and a local mirror with two tiny models: the
// user downloads one from the prompt, downloads the other from the sheet, pauses and resumes it,
// uses it and deletes the first.
TestCase {
    id: test
    name: "Models"
    when: windowShown
    // Shown, so that the views under test count as on screen.
    visible: true
    width: 1000
    height: 700

    Component {
        id: views
        Column {
            width: 460
            spacing: 14
            property alias sheet: sheet
            property alias prompt: prompt
            ModelPrompt { id: prompt; width: 460; app: testModels.app }
            ModelSheet { id: sheet; app: testModels.app }
        }
    }
    Component {
        id: embeddedSheet
        ModelSheet { embedded: true; width: 480; app: testModels.app }
    }

    function row(sheet, id) {
        const found = findChild(sheet, "modelRow:" + id)
        verify(found, "a row for " + id)
        return found
    }
    function button(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }
    function tap(item) {
        verify(item.visible, item.objectName + " is shown")
        // A button that just appeared is placed by its layouts' next polish: clicked before it, the
        // click lands where the button is not yet.
        for (let placed = item; placed; placed = placed.parent) verify(waitForItemPolished(placed, 5000))
        mouseClick(item)
    }

    function test_downloadPauseResumeUseAndDelete() {
        const shown = createTemporaryObject(views, test)
        const models = testModels.app.model.models
        const alpha = row(shown.sheet, "test/Alpha")
        const beta = row(shown.sheet, "test/Beta")

        // Beta is selected and not on this computer: the prompt offers it.
        compare(models.selectedID, "test/Beta")
        verify(shown.prompt.present)
        compare(button(shown.prompt, "modelPromptTitle").text, "Fly offline")
        compare(button(shown.prompt, "modelPromptSubtitle").text, "Beta, 3 KB")
        compare(button(shown.prompt, "modelPromptButton").label, "Download Beta")
        verify(button(beta, "inUse").visible)
        compare(beta.control, "download")

        // Downloaded from the prompt, it lands in the store; the prompt leaves without a frame.
        tap(button(shown.prompt, "modelPromptButton"))
        tryCompare(beta, "control", "ready", 10000)
        compare(beta.sizeLine, "On this device, 3 KB")
        tryVerify(() => !shown.prompt.visible, 3000)
        compare(shown.prompt.height, 0)
        verify(!button(beta, "use").visible, "the model in use offers no Use")
        verify(button(beta, "delete").visible)

        // Alpha from the sheet: the ready Beta stays selected while it downloads.
        tap(button(alpha, "download"))
        tryVerify(() => testModels.isHeld() && alpha.control === "pause" && !alpha.sizeLine.startsWith("0 bytes"), 10000)
        compare(models.selectedID, "test/Beta")
        verify(alpha.sizeLine.endsWith(" of 3 KB"), alpha.sizeLine)

        // Paused half way: the bytes stay, and Resume fetches the rest.
        tap(button(alpha, "pause"))
        tryCompare(alpha, "control", "resume", 10000)
        verify(alpha.sizeLine.startsWith("Paused at "), alpha.sizeLine)
        compare(alpha.modelState, "notDownloaded")
        testModels.release()
        tap(button(alpha, "resume"))
        tryCompare(alpha, "control", "ready", 10000)

        // Use: selected, a new chat, and the toast; the badge moves.
        testModels.app.model.route = "wallets"
        tryVerify(() => button(alpha, "use").visible && button(alpha, "use").enabled, 5000)
        tap(button(alpha, "use"))
        compare(models.selectedID, "test/Alpha")
        compare(testModels.app.model.route, "home")
        compare(testModels.app.toasts.text, "Chatting with Alpha")
        tryVerify(() => button(alpha, "inUse").visible && !button(beta, "inUse").visible)
        verify(button(beta, "use").visible)

        // Delete Beta at once: gone from the computer, offered for download again.
        tap(button(beta, "delete"))
        compare(testModels.app.toasts.text, "Beta removed")
        tryCompare(beta, "control", "download")
        compare(beta.sizeLine, "3 KB")
        compare(models.selectedID, "test/Alpha")
        verify(!shown.prompt.present, "the selected Alpha is ready")
    }

    function test_theSheetCountsItselfAmongOpenSheetsWhileItShows() {
        testModels.app.toasts.sheetsOpen = 0
        const shown = createTemporaryObject(views, test)
        compare(testModels.app.toasts.sheetsOpen, 1)
        const closing = signalSpy.createObject(test, { target: shown.sheet, signalName: "dismiss" })
        tap(button(shown.sheet, "modelSheetClose"))
        compare(closing.count, 1)
        shown.sheet.visible = false
        compare(testModels.app.toasts.sheetsOpen, 0)
        shown.sheet.visible = true
        compare(testModels.app.toasts.sheetsOpen, 1)
        shown.destroy()
        tryCompare(testModels.app.toasts, "sheetsOpen", 0)

        // The embedded form is the list alone and is no sheet.
        const embedded = createTemporaryObject(embeddedSheet, test)
        compare(testModels.app.toasts.sheetsOpen, 0)
        verify(!button(embedded, "modelSheetClose").visible)
        compare(embedded.width, 480)
    }

    function test_thePopupOpensTheSheetAndItsCloseButtonClosesIt() {
        testModels.app.toasts.sheetsOpen = 0
        const popup = createTemporaryObject(sheetPopup, test)
        verify(!popup.visible)
        compare(testModels.app.toasts.sheetsOpen, 0)
        popup.open()
        tryCompare(popup, "opened", true)
        compare(testModels.app.toasts.sheetsOpen, 1)
        const sheet = popup.contentItem
        compare(sheet.width, 460)
        tap(button(sheet, "modelSheetClose"))
        tryCompare(popup, "visible", false)
        compare(testModels.app.toasts.sheetsOpen, 0)
    }

    // The sheet is made at the first opening and is the same one at every opening after.
    function test_thePopupMakesItsSheetOnceWhenFirstOpened() {
        testModels.app.toasts.sheetsOpen = 0
        const popup = createTemporaryObject(sheetPopup, test)
        compare(findChild(popup.contentItem, "modelSheet"), null)
        popup.open()
        tryCompare(popup, "opened", true)
        const sheet = findChild(popup.contentItem, "modelSheet")
        verify(sheet !== null)
        verify(sheet.visible)
        popup.close()
        tryCompare(popup, "visible", false)
        compare(testModels.app.toasts.sheetsOpen, 0)
        popup.open()
        tryCompare(popup, "opened", true)
        compare(findChild(popup.contentItem, "modelSheet"), sheet)
        compare(testModels.app.toasts.sheetsOpen, 1)
        popup.close()
        tryCompare(testModels.app.toasts, "sheetsOpen", 0)
    }

    Component {
        id: sheetPopup
        ModelSheetPopup { app: testModels.app }
    }
    Component { id: signalSpy; SignalSpy {} }
}
