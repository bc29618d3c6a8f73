import QtQuick
import QtTest
import Brisel

// The chat end to end over a scripted assistant: typing and sending, watching the reply stream and
// stopping it, slash commands, a file dropped on the window, a tapped button, and a prepared send
// approved in the sheet with the wallet password.
Item {
    id: host
    width: 1320
    height: 822

    Component {
        id: rootView
        RootView { width: 1320; height: 822; app: chatApp }
    }

    TestCase {
        id: test
        name: "Chat"
        when: windowShown

        function init() {
            chatApp.model.user = "Ada"
            chatApp.model.stopReply()
            chatApp.model.newChat()
            chatApp.toasts.dismiss()
        }

        function type(root, text) {
            const field = findChild(root, "composerField")
            field.forceActiveFocus()
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
            return field
        }

        function replyText(root) {
            const thread = findChild(root, "thread")
            const rows = thread.model
            return rows.data(rows.index(0, 0), 259)  // the newest message's text
        }

        function test_typeSendWatchTheReplyAndStopIt() {
            const root = createTemporaryObject(rootView, host)
            const field = type(root, "hi")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick("x")
            compare(field.text, "hi\nx")
            keyClick(Qt.Key_Return)
            tryCompare(chatApp.model, "busy", true)
            // The first message brings the chat in place of the home page, with a composer of its own.
            tryVerify(() => findChild(root, "thread") !== null)
            compare(findChild(root, "composerField").text, "")
            const thread = findChild(root, "thread")
            tryCompare(thread, "count", 2)
            tryVerify(() => replyText(root) === "Hello there")
            verify(chatApp.model.busy)
            // While it replies, Return keeps the text and says to wait.
            const chatField = type(root, "more")
            keyClick(Qt.Key_Return)
            compare(chatField.text, "more")
            compare(chatApp.toasts.text, "Brisel is still replying. Wait, or tap stop.")
            // The send button is the stop button now.
            const send = findChild(root, "sendButton")
            mouseClick(send)
            tryCompare(chatApp.model, "busy", false)
            compare(thread.count, 2)
            compare(replyText(root), "Hello there")
        }

        // The chat box's line takes the keyboard wherever it is clicked, down to its lowest pixel.
        function test_aClickAnywhereOnTheLineFocusesTheBox() {
            const root = createTemporaryObject(rootView, host)
            // The home page lays its composer out before the first frame; the chips below it stand
            // clear of the box from then on.
            tryVerify(() => findChild(root, "composer").height > 0)
            const field = findChild(root, "composerField")
            for (const y of [1, field.height / 2, field.height - 6, field.height - 2, field.height - 1]) {
                findChild(root, "homePage").forceActiveFocus()
                verify(!field.activeFocus)
                mouseClick(field, field.width / 2, y)
                verify(field.activeFocus, "clicked at " + y + " of " + field.height)
            }
        }

        // The plus button's menu, made at the first click and the same one after: a file, the
        // commands, the project; a command row puts its command in the box.
        function test_thePlusMenuOffersAFileTheCommandsAndTheProject() {
            const root = createTemporaryObject(rootView, host)
            const composer = findChild(root, "composer")
            compare(composer.plusMenu, null)
            mouseClick(findChild(root, "plusButton"))
            const menu = composer.plusMenu
            verify(menu !== null)
            tryCompare(menu, "opened", true)
            const titles = []
            for (let i = 0; i < menu.count; ++i) titles.push(menu.itemAt(i).text || "-")
            compare(titles, ["Add a file", "-", "Commands", "Project\nNone"])
            const commands = menu.itemAt(2).subMenu
            compare(commands.count, 1)
            compare(commands.itemAt(0).text, "/remember")
            commands.itemAt(0).triggered()
            compare(findChild(root, "composerField").text, "/remember ")
            menu.close()
            tryCompare(menu, "visible", false)
            mouseClick(findChild(root, "plusButton"))
            compare(composer.plusMenu, menu)
            tryCompare(menu, "opened", true)
            menu.close()
            findChild(root, "composer").store.text = ""
        }

        // The paperclip's dialog is made when first asked for, can open here and starts in the user's
        // home folder.
        function test_theFileDialogStartsAtHome() {
            const root = createTemporaryObject(rootView, host)
            verify(Ui.canChooseFiles())
            verify(findChild(root, "filePicker") === null)
            const picker = findChild(root, "composer").filePicker()
            verify(picker !== null)
            compare(findChild(root, "filePicker"), picker)
            compare(String(picker.currentFolder), String(Ui.homeFolder()))
            verify(String(Ui.homeFolder()).startsWith("file:///"))
        }

        function test_aLoneSlashCompletesTheCommand() {
            const root = createTemporaryObject(rootView, host)
            const field = type(root, "/")
            const list = findChild(root, "commandList")
            verify(list.visible)
            keyClick(Qt.Key_Return)
            compare(field.text, "/remember ")
            verify(!list.visible)
            verify(!chatApp.model.inChat)
            findChild(root, "composer").store.text = ""
            type(root, "/re")
            keyClick(Qt.Key_Escape)
            compare(field.text, "")
        }

        function test_aFileDroppedOnTheWindowIsAttached() {
            const root = createTemporaryObject(rootView, host)
            chatApp.model.route = "projects"
            tryVerify(() => findChild(root, "composerField") === null)  // the chat page is gone
            const url = chatFixtures.writeFile("notes.txt", "Rent is due on the 1st.")
            verify(findChild(root, "chatDrop").drop([url]))
            compare(chatApp.model.route, "home")
            tryVerify(() => findChild(root, "composerChip") && findChild(root, "composerChip").visible)
            const chip = findChild(root, "composerChip")
            compare(chip.file.name, "notes.txt")
            type(root, "what is due?")
            keyClick(Qt.Key_Return)
            verify(!findChild(root, "composerChip").visible)
            tryVerify(() => replyText(root) === "I read the file.")
        }

        function test_approveAPreparedSendWithTheWalletPassword() {
            const root = createTemporaryObject(rootView, host)
            type(root, "pay 25 USDC to Northwind")
            keyClick(Qt.Key_Return)
            tryVerify(() => findChild(root, "action:Review send") !== null)
            tryCompare(chatApp.model, "busy", false)
            findChild(root, "action:Review send").clicked()
            tryVerify(() => chatApp.model.hasApproval)
            tryVerify(() => findChild(root, "approvalSheet") !== null)
            const sheet = findChild(root, "approvalSheet")
            tryCompare(sheet.review, "phase", "ready")
            compare(findChild(sheet, "scanCounter").text, "1/1")
            // The password opens the wallet: the button shows a lock.
            compare(findChild(sheet, "approveButton").symbol, "lock")
            // A toast raised while the sheet shows is drawn inside it, over its footer, not behind it.
            compare(chatApp.toasts.sheetsOpen, 1)
            chatApp.toasts.show("Address copied", "info")
            const sheetToasts = findChild(sheet, "sheetToasts")
            verify(sheetToasts.showing)
            compare(sheetToasts.bottomInset, 84)
            verify(!findChild(root, "pageToasts").showing)
            chatApp.toasts.dismiss()

            // A wrong password: the sheet says so and can be tried again.
            mouseClick(findChild(sheet, "approveButton"))
            compare(sheet.review.phase, "signing")
            verify(sheet.review.locked)
            const dialog = findChild(root, "passwordDialog")
            tryVerify(() => dialog.visible)
            compare(findChild(dialog, "passwordReason").text, "Send 25 USDC on Local")
            // Over the sheet, the password dialog draws the toasts; the sheet's own host yields.
            compare(chatApp.toasts.sheetsOpen, 2)
            chatApp.toasts.show("Address copied", "info")
            verify(findChild(dialog, "sheetToasts").showing)
            verify(!sheetToasts.showing)
            verify(!findChild(root, "pageToasts").showing)
            chatApp.toasts.dismiss()
            const field = findChild(dialog, "passwordField")
            field.forceActiveFocus()
            for (const c of "wrong") keyClick(c)
            mouseClick(findChild(dialog, "passwordUnlock"))
            compare(field.text, "")
            tryCompare(sheet.review, "phase", "ready")
            compare(sheet.review.failure, "That password didn't open the wallet.")

            mouseClick(findChild(sheet, "approveButton"))
            tryVerify(() => dialog.visible)
            field.forceActiveFocus()
            for (const c of "correct horse") keyClick(c)
            keyClick(Qt.Key_Return)
            tryCompare(sheet.review, "phase", "done")
            verify(sheet.review.locked)
            compare(sheet.review.resultLine, "0x5c504ed4\u2026a1b22060")
            // Handed to the app model after a moment: the sheet closes and the thread confirms.
            tryVerify(() => !chatApp.model.hasApproval, 5000)
            compare(chatApp.toasts.sheetsOpen, 0)  // both closed: toasts show on the page again
            compare(chatApp.model.approvalCount, 1)
            verify(findChild(root, "action:Review send") === null)
            tryVerify(() => replyText(root).startsWith("Sent 25 USDC."))
        }
    }
}
