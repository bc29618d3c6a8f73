import QtQuick
import QtTest
import Brisel

// The add-wallet and recovery phrase sheets end to end over the wallet test root (wallets in memory,
// the sample phrase for a created wallet, the password "correct horse" in the root's dialog):
// create, back up through the quiz, import with a messy paste and a duplicate, reveal behind the
// password (wrong, cancelled, right), mark, and close while the dialog is up.
TestCase {
    id: test
    name: "WalletSheets"
    when: windowShown
    width: 800
    height: 900
    visible: true

    readonly property string sample: "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"

    Component {
        id: addView
        Item {
            width: 800
            height: 900
            property alias sheet: sheet
            AddWalletSheet { id: sheet; x: 20; y: 20; app: walletApp }
        }
    }
    Component {
        id: phraseView
        Item {
            id: holder
            width: 800
            height: 900
            property string walletID
            property alias sheet: sheet
            RecoveryPhraseSheet { id: sheet; x: 20; y: 20; app: walletApp; walletID: holder.walletID }
            PasswordLayer { anchors.fill: parent; app: walletApp }
        }
    }
    SignalSpy { id: dismissed; signalName: "dismiss" }
    SignalSpy { id: created; signalName: "created" }

    function init() {
        walletFixtures.reset()
        walletApp.toasts.dismiss()
        dismissed.clear()
        created.clear()
    }
    function findChildren(item, name) {
        let out = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name) out.push(child)
            out = out.concat(findChildren(child, name))
        }
        return out
    }
    function typeInto(item, text) {
        item.forceActiveFocus()
        for (const c of text) keyClick(c)
    }
    function makeAdd(start) {
        const root = createTemporaryObject(addView, test)
        root.sheet.start = start
        root.sheet.flow.begin(start)
        dismissed.target = root.sheet
        created.target = root.sheet
        return root.sheet
    }

    function test_createBackUpAndPassTheQuiz() {
        const sheet = makeAdd("")
        compare(sheet.flow.step, "pick")
        compare(findChild(sheet.current, "sheetTitle").text, "Add a wallet")
        mouseClick(findChild(sheet.current, "optionCreate"))
        tryCompare(sheet.flow, "step", "create")
        compare(sheet.flow.name, "Wallet 1")
        const name = findChild(sheet.current, "nameField")
        name.text = "  Main "
        mouseClick(findChild(sheet.current, "createButton"))
        tryCompare(sheet.flow, "step", "backup")
        compare(created.count, 1)
        compare(walletApp.toasts.hasToast, false)
        const grid = findChild(sheet.current, "phraseGrid")
        tryCompare(grid, "words", sheet.flow.gridWords)
        compare(grid.words.length, 12)
        compare(grid.words[11], "about")

        // A wrong answer, Back to the words, a new pair answered right.
        mouseClick(findChild(sheet.current, "wroteButton"))
        tryCompare(sheet.flow, "step", "quiz")
        verify(!findChild(sheet.current, "confirmButton").enabled)
        let fields = findChildren(sheet.current, "answerField")
        compare(fields.length, 2)
        fields[0].text = "wrong"
        fields[1].text = "words"
        mouseClick(findChild(sheet.current, "confirmButton"))
        compare(findChild(sheet.current, "errorLine").text, "That doesn't match. Check the words and try again.")
        mouseClick(findChild(sheet.current, "sheetBack"))
        tryCompare(sheet.flow, "step", "backup")
        mouseClick(findChild(sheet.current, "wroteButton"))
        tryCompare(sheet.flow, "step", "quiz")
        compare(sheet.flow.error, "")
        fields = findChildren(sheet.current, "answerField")
        const labels = sheet.flow.quizLabels
        for (let i = 0; i < 2; ++i)
            fields[i].text = labels[i] === "Word 12" ? " ABOUT " : "Abandon"
        keyClick(Qt.Key_Return)
        tryCompare(sheet.flow, "step", "done")
        compare(findChild(sheet.current, "doneName").text, "Main")
        verify(!findChild(sheet.current, "notBackedUpNote").visible)
        compare(walletApp.toasts.text, "Main created")
        verify(walletFixtures.backedUp(created.signalArguments[0][0]))
        mouseClick(findChild(sheet.current, "doneButton"))
        compare(dismissed.count, 1)
    }

    function test_laterLeavesTheNote() {
        const sheet = makeAdd("create")
        compare(sheet.flow.step, "create")
        mouseClick(findChild(sheet.current, "createButton"))
        tryCompare(sheet.flow, "step", "backup")
        mouseClick(findChild(sheet.current, "laterButton"))
        tryCompare(sheet.flow, "step", "done")
        verify(findChild(sheet.current, "notBackedUpNote").visible)
        compare(walletApp.toasts.text, "Wallet 1 created")
        compare(sheet.flow.gridWords.length, 0)
    }

    function test_importAMessyPasteThenADuplicate() {
        const sheet = makeAdd("importPhrase")
        compare(findChild(sheet.current, "sheetTitle").text, "Import recovery phrase")
        const editor = findChild(sheet.current, "phraseEditor")
        compare(findChild(sheet.current, "fieldTrailing").text, "0 words")
        verify(editor.inputMethodHints & Qt.ImhSensitiveData)
        verify(editor.inputMethodHints & Qt.ImhNoPredictiveText)
        const button = findChild(sheet.current, "importButton")
        verify(!button.enabled)
        editor.text = "Legal, WINNER\tthank\nyear wave sausage worth useful legal winner thank"
        compare(findChild(sheet.current, "fieldTrailing").text, "11 words")
        verify(!button.enabled)
        editor.text += "  yellow"
        compare(findChild(sheet.current, "fieldTrailing").text, "12 words")
        verify(button.enabled)
        mouseClick(button)
        tryCompare(sheet.flow, "step", "done")
        compare(walletApp.toasts.text, "Imported imported")
        verify(!findChild(sheet.current, "notBackedUpNote").visible)

        const again = makeAdd("importPhrase")
        findChild(again.current, "phraseEditor").text = "legal winner thank year wave sausage worth useful legal winner thank yellow"
        mouseClick(findChild(again.current, "importButton"))
        compare(findChild(again.current, "errorLine").text, "This wallet is already here as \u201cImported\u201d.")
        compare(again.flow.step, "importPhrase")
        compare(findChild(again.current, "phraseEditor").text.length > 0, true)
        mouseClick(findChild(again.current, "sheetBack"))
        tryCompare(again.flow, "step", "pick")
        compare(again.flow.error, "")
    }

    function makePhrase(walletID) {
        const root = createTemporaryObject(phraseView, test, { walletID: walletID })
        dismissed.target = root.sheet
        return root
    }
    function answerDialog(root, password) {
        const dialog = findChild(root, "passwordDialog")
        tryVerify(() => dialog.visible)
        compare(findChild(dialog, "passwordReason").text, "Show your recovery phrase")
        typeInto(findChild(dialog, "passwordField"), password)
        mouseClick(findChild(dialog, "passwordUnlock"))
    }

    function test_revealBehindThePasswordThenMark() {
        const id = walletFixtures.add(sample, "Main")
        const root = makePhrase(id)
        const sheet = root.sheet
        compare(findChild(sheet, "sheetSubtitle").text, "Main")
        const button = findChild(sheet, "phraseButton")
        compare(button.text, "Reveal")
        wait(100)
        verify(!walletApp.passwords.open)  // nothing is asked until Reveal

        mouseClick(button)
        verify(!button.enabled)
        verify(findChild(sheet, "revealSpinner").visible)
        answerDialog(root, "wrong")
        tryCompare(sheet.phrase, "busy", false)
        compare(findChild(sheet, "errorLine").text, "Unlock failed: wrong password.")

        mouseClick(button)
        compare(findChild(sheet, "errorLine").visible, false)
        const dialog = findChild(root, "passwordDialog")
        tryVerify(() => dialog.visible)
        mouseClick(findChild(dialog, "passwordCancel"))
        tryCompare(sheet.phrase, "busy", false)
        compare(findChild(sheet, "errorLine").text, "Cancelled.")

        mouseClick(button)
        answerDialog(root, "correct horse")
        tryCompare(sheet.phrase, "revealed", true)
        const grid = findChild(sheet, "phraseGrid")
        compare(grid.words.length, 12)
        compare(findChildren(grid, "phraseNumber")[9].text, "10")
        compare(button.text, "I wrote it down")
        sheet.forceActiveFocus()  // the dialog had the keyboard
        keyClick(Qt.Key_Return)
        compare(dismissed.count, 1)
        compare(walletApp.toasts.text, "Marked as backed up")
        verify(walletFixtures.backedUp(id))
        compare(sheet.phrase.gridWords.length, 0)
    }

    // Escape at the password prompt cancels it, as Cancel does, whether the field holds text or not.
    function test_escapeCancelsThePasswordPrompt_data() {
        return [{ tag: "empty field", typed: "" }, { tag: "typed password", typed: "correct" }]
    }
    function test_escapeCancelsThePasswordPrompt(data) {
        const id = walletFixtures.add(sample, "Main")
        const root = makePhrase(id)
        const sheet = root.sheet
        mouseClick(findChild(sheet, "phraseButton"))
        const dialog = findChild(root, "passwordDialog")
        tryVerify(() => dialog.visible)
        const field = findChild(dialog, "passwordField")
        tryVerify(() => field.activeFocus)
        if (data.typed.length > 0) typeInto(field, data.typed)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !walletApp.passwords.open)
        tryCompare(sheet.phrase, "busy", false)
        compare(findChild(sheet, "errorLine").text, "Cancelled.")
        compare(field.text, "")  // nothing typed stays behind
        verify(!sheet.phrase.revealed)
    }

    function test_aFailedMarkKeepsTheWords() {
        const id = walletFixtures.add(sample, "Main")
        walletFixtures.failMarking(true)
        const root = makePhrase(id)
        mouseClick(findChild(root.sheet, "phraseButton"))
        answerDialog(root, "correct horse")
        tryCompare(root.sheet.phrase, "revealed", true)
        mouseClick(findChild(root.sheet, "phraseButton"))
        compare(dismissed.count, 0)
        compare(findChild(root.sheet, "errorLine").text, "Couldn't save the wallet list. Check free space on this computer.")
        verify(root.sheet.phrase.revealed)
        compare(walletApp.toasts.hasToast, false)
    }

    function test_closedWhileTheDialogIsUpThenAnswered() {
        const id = walletFixtures.add(sample, "Main")
        const root = makePhrase(id)
        mouseClick(findChild(root.sheet, "phraseButton"))
        tryVerify(() => walletApp.passwords.open)
        // The sheet goes; the dialog stays until the person answers it.
        const state = root.sheet.phrase
        root.sheet.destroy()
        wait(50)
        const prompt = walletApp.passwords
        verify(prompt.open)
        prompt.answer("correct horse")
        tryVerify(() => !prompt.open)
        wait(100)
        // Opened again: hidden, and nothing asked.
        const again = makePhrase(id)
        verify(!again.sheet.phrase.revealed)
        compare(findChild(again.sheet, "phraseButton").text, "Reveal")
        verify(!walletApp.passwords.open)
    }
}
