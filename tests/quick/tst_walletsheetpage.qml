import QtQuick
import QtQuick.Templates as T
import QtTest
import Brisel

// The Wallets page's sheet slot with the lifecycle sheets: "create" opens the add-wallet sheet on
// its create step, the wallet it makes becomes the page's selection, and the page's phrase case
// opens the recovery phrase sheet of that wallet; the empty page shows the offline-keys badge.
TestCase {
    id: test
    name: "WalletSheetPage"
    when: windowShown
    width: 1000
    height: 800
    visible: true

    Component {
        id: pageView
        Item {
            width: 1000
            height: 800
            property alias page: page
            WalletsPage { id: page; anchors.fill: parent; app: walletApp }
            // As in the window: the dialog under the popups.
            PasswordLayer { anchors.fill: parent; app: walletApp }
        }
    }

    function init() {
        walletFixtures.reset()
        walletApp.toasts.dismiss()
    }
    function overlayChild(name) { return findChild(test.T.Overlay.overlay, name) }

    function test_createFromTheWordThenShowThePhrase() {
        walletApp.model.openPage("wallets", "create")
        const root = createTemporaryObject(pageView, test)
        const state = root.page.pageModel
        tryCompare(state, "sheetCase", "addWallet")
        compare(state.sheetStart, "create")
        verify(findChild(root.page, "emptyBadge").visible)
        const sheet = overlayChild("addWalletSheet")
        verify(sheet !== null)
        tryCompare(sheet.flow, "step", "create")
        mouseClick(findChild(sheet.current, "createButton"))
        tryCompare(sheet.flow, "step", "backup")
        // The new wallet is the page's selection at once.
        tryCompare(state, "content", "one")
        verify(sheet.flow.hasCreated)
        compare(state.selected, state.currentWallet)
        tryVerify(() => findChild(root.page, "emptyBadge") === null)
        mouseClick(findChild(sheet.current, "laterButton"))
        tryCompare(sheet.flow, "step", "done")
        mouseClick(findChild(sheet.current, "doneButton"))
        tryCompare(state, "sheetOpen", false)
        compare(overlayChild("addWalletSheet"), null)

        const id = state.currentWallet
        // The overview's "Back up words" asks for the phrase case of the wallet.
        state.openPhrase(id)
        tryCompare(state, "sheetCase", "phrase")
        compare(state.sheetWallet, id)
        const phrase = overlayChild("recoveryPhraseSheet")
        verify(phrase !== null)
        compare(phrase.phrase.walletName, "Wallet 1")
        compare(findChild(phrase, "phraseButton").text, "Reveal")
        // The dialog asks above the sheet, which stays under it and then shows the words.
        mouseClick(findChild(phrase, "phraseButton"))
        const dialog = findChild(root, "passwordDialog")
        tryVerify(() => dialog.visible)
        const popup = phrase.parent.parent  // the sheet popup's own item
        compare(popup.opacity, 1)
        const field = findChild(dialog, "passwordField")
        mouseClick(field)
        for (const c of "correct horse") keyClick(c)
        mouseClick(findChild(dialog, "passwordUnlock"))
        tryCompare(phrase.phrase, "revealed", true)
        compare(state.sheetOpen, true)
        compare(popup.opacity, 1)
        mouseClick(findChild(phrase, "sheetClose"))
        tryCompare(state, "sheetOpen", false)
    }
}
