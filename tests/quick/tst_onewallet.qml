import QtQuick
import QtQuick.Templates as T
import QtTest
import Brisel

// One wallet's own page on the Wallets page: a request for the Security tab opens it and is cleared
// 2 s later (so re-entering then opens Tokens), both remove buttons raise the one removal dialog,
// copying an address line puts the whole address on the clipboard with a toast naming the line,
// the backup banner and button follow the backup flag, and the view without a wallet offers both
// ways to get one.
TestCase {
    id: test
    name: "OneWallet"
    when: windowShown
    width: 1100
    height: 900
    visible: true

    Component {
        id: pageView
        Item {
            width: 1100
            height: 900
            property alias page: page
            WalletsPage { id: page; anchors.fill: parent; app: walletApp }
            PasswordLayer { anchors.fill: parent; app: walletApp }
        }
    }

    function init() {
        walletFixtures.reset()
        walletApp.toasts.dismiss()
    }
    function overlayChild(name) { return findChild(test.T.Overlay.overlay, name) }
    function walletView(root) { return findChild(root.page, "oneWalletView") }
    // The wallet's page once it is up and laid out, so clicks land where its rows are drawn.
    function laidOut(root) {
        tryVerify(() => walletView(root) !== null)
        waitForRendering(root)
        return walletView(root)
    }
    function shownTab(root) { return walletView(root).walletState.tab }

    function test_aSecurityRequestOpensItsTabForTwoSeconds() {
        const id = walletFixtures.add("abandon ability able", "Everyday")
        walletApp.model.openPage("wallets", "security")
        const root = createTemporaryObject(pageView, test)
        const state = root.page.pageModel
        tryCompare(state, "content", "one")
        compare(state.selected, id)
        tryVerify(() => walletView(root) !== null)
        compare(shownTab(root), "security")
        compare(walletView(root).tabContent.item.objectName, "securityTab")
        // Leaving and coming back within the 2 s still opens Security.
        state.selected = "all"
        tryCompare(state, "content", "all")
        state.selected = id
        tryVerify(() => walletView(root) !== null)
        compare(shownTab(root), "security")
        // Once the request is cleared, a fresh page opens on Tokens.
        wait(2300)
        state.selected = "all"
        tryCompare(state, "content", "all")
        state.selected = id
        tryVerify(() => walletView(root) !== null)
        compare(shownTab(root), "tokens")
        compare(walletView(root).tabContent.item.objectName, "tokensTab")
    }

    function test_bothRemoveButtonsOpenTheOneDialog() {
        const id = walletFixtures.add("abandon ability able", "Everyday")
        walletApp.model.openPage("wallets", id)
        const root = createTemporaryObject(pageView, test)
        const state = root.page.pageModel
        const view = laidOut(root)

        findChild(view, "manageRemove").clicked()
        compare(state.removing, id)
        tryVerify(() => overlayChild("removeDialog") !== null && overlayChild("removeDialog").visible)
        const dialog = overlayChild("removeDialog")
        waitForRendering(dialog)
        compare(dialog.removal.title, "Remove Everyday from this computer?")
        verify(findChild(dialog, "removeBackUp").visible)
        mouseClick(findChild(dialog, "removeCancel"))
        compare(state.removing, "")
        compare(walletApp.wallets.walletCount, 1)

        view.walletState.tab = "security"
        tryVerify(() => findChild(view, "securityRemove") !== null)
        const security = findChild(view, "securityRemove")
        compare(security.text, "Remove from this computer")
        security.clicked()
        compare(state.removing, id)
        tryVerify(() => overlayChild("removeDialog") !== null && overlayChild("removeDialog").visible)
        compare(overlayChild("removeDialog"), dialog)
        waitForRendering(dialog)
        // "Back up words first" closes it and keeps this wallet's page, with no sheet.
        mouseClick(findChild(dialog, "removeBackUp"))
        compare(state.removing, "")
        compare(state.selected, id)
        compare(state.sheetOpen, false)
        compare(walletApp.wallets.walletCount, 1)
    }

    function test_copyingAnAddressNamesItsLine() {
        const id = walletFixtures.add("abandon ability able", "Everyday")
        walletFixtures.setVeskAccount(id, "")
        walletApp.model.openPage("wallets", id)
        const root = createTemporaryObject(pageView, test)
        const view = laidOut(root)
        const lines = view.walletState.addressLines
        compare(lines.length, 3)  // an empty VESK account still has its line
        const solana = lines[1]
        compare(solana.name, "Solana")
        const row = findChild(view, "addressLine-Solana")
        verify(row !== null)
        compare(row.help, "Copy Solana address: " + solana.address)
        const evm = findChild(view, "addressLine-EVM")
        mouseClick(evm)
        compare(Ui.clipboardText(), lines[0].address)
        compare(walletApp.toasts.text, "EVM address copied")
        mouseClick(row)
        compare(Ui.clipboardText(), solana.address)
        compare(walletApp.toasts.text, "Solana address copied")
    }

    function test_theBannerAndButtonFollowTheBackup() {
        const id = walletFixtures.add("abandon ability able", "Everyday")
        walletApp.model.openPage("wallets", id)
        const root = createTemporaryObject(pageView, test)
        const state = root.page.pageModel
        const view = laidOut(root)
        verify(findChild(view, "backupBanner").visible)
        compare(findChild(view, "phraseButton").text, "Back up words")
        compare(findChild(view, "walletBalance").label, "Everyday, recovery phrase, 12 words")
        mouseClick(findChild(view, "backupBanner"))
        tryCompare(state, "sheetCase", "phrase")
        compare(state.sheetWallet, id)
        state.dismissSheet()
        walletFixtures.markBackedUp(id)
        tryCompare(findChild(view, "backupBanner"), "visible", false)
        compare(findChild(view, "phraseButton").text, "Recovery phrase")
        view.walletState.tab = "security"
        tryVerify(() => findChild(view, "securityLines") !== null)
        compare(findChild(view, "securityLines").lines[1][1], "12 words, backed up")
    }

    function test_withoutAWalletBothWaysOpenTheAddSheet() {
        walletApp.model.openPage("wallets", "")
        const root = createTemporaryObject(pageView, test)
        const state = root.page.pageModel
        tryCompare(state, "content", "empty")
        tryVerify(() => findChild(root.page, "noWallet").item !== null)
        const empty = findChild(root.page, "noWallet").item
        compare(findChild(root.page, "oneWalletView"), null)
        compare(findChild(root.page, "allWallets").item, null)
        verify(findChild(empty, "emptyBadge").visible)
        empty.createAsked()
        tryCompare(state, "sheetCase", "addWallet")
        compare(state.sheetStart, "create")
        state.dismissSheet()
        tryCompare(state, "sheetOpen", false)
        mouseClick(findChild(empty, "importPhrase"))
        tryCompare(state, "sheetCase", "addWallet")
        compare(state.sheetStart, "importPhrase")
        state.dismissSheet()
    }
}
