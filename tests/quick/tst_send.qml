import QtQuick
import QtTest
import Brisel

// The send sheet over the test app's two wallets (Main holds 3 ETH on Ethereum): typing a recipient
// and an amount, pasting, saving an address (listed on hold, and refused when picked), a review that
// the wallet refuses (its sentence shows under the amount), Return only while Review is allowed,
// Whitelist only going off after the wallet password (and staying on after a wrong one), and the
// page opening the send and transfer sheets for their requests.
TestCase {
    id: test
    name: "SendSheet"
    when: windowShown
    width: 560
    height: 900
    visible: true

    readonly property string recipient: "0x5555555555555555555555555555555555555555"

    Component {
        id: sendView
        Item {
            width: 560
            height: 900
            property alias sheet: sheet
            WalletsPageModel { id: pageModel; wallets: testApp.wallets }
            ApprovalHost { id: host; model: testApp.model }
            SendSheet {
                id: sheet
                x: 50
                width: 460
                app: testApp
                pageState: pageModel
                host: host
            }
        }
    }
    Component {
        id: pageView
        Item {
            width: 560
            height: 900
            property alias page: page
            WalletsPage { id: page; anchors.fill: parent; app: testApp }
            PasswordLayer { anchors.fill: parent; app: testApp }
        }
    }

    function make() {
        tryCompare(testApp.wallets, "walletCount", 2)
        tryCompare(testApp.wallets, "loaded", true)
        testApp.wallets.whitelistOnly = false
        const root = createTemporaryObject(sendView, test)
        const state = root.sheet.state
        state.chainIndex = 7  // Ethereum
        compare(state.chainTitle, "Ethereum")
        return root.sheet
    }
    function type(item, text) {
        mouseClick(item)
        for (let i = 0; i < text.length; ++i) keyClick(text[i])
    }

    // A typed amount in each display locale: a lone comma is a decimal mark only where the locale
    // writes one, and grouping marks go once the text reads as a number.
    function test_aTypedAmountInEachDisplayLocale_data() {
        return [
            {tag: "en_US, one comma", locale: "en_US", typed: "1,5", shown: "1,5", refused: true},
            {tag: "en_US, grouping", locale: "en_US", typed: "1,000", shown: "1,000", refused: false},
            {tag: "de_DE, one comma", locale: "de_DE", typed: "1,5", shown: "1.5", refused: false},
            {tag: "de_DE, grouping", locale: "de_DE", typed: "1.000,5", shown: "1000.5", refused: false}
        ]
    }
    function test_aTypedAmountInEachDisplayLocale(data) {
        displayLocale.use(data.locale)
        try {
            const sheet = make()
            const input = findChild(sheet, "amountInput")
            type(input, data.typed)
            compare(input.text, data.shown)
            compare(Qt.colorEqual(input.color, Theme.red), data.refused)
        } finally {
            displayLocale.reset()
        }
    }

    function test_typeARecipientAndAnAmount() {
        const sheet = make()
        const state = sheet.state
        const statusText = findChild(sheet, "statusText")
        compare(statusText.text, " ", "the line keeps its height while the field is empty")
        type(findChild(sheet, "addressInput"), "0x12")
        compare(state.address, "0x12")
        compare(statusText.text, "Not a complete EVM address: 42 characters starting with 0x")
        compare(state.statusTone, "red")
        state.address = ""
        type(findChild(sheet, "addressInput"), recipient)
        compare(statusText.text, "New address. Double-check before sending.")
        const review = findChild(sheet, "reviewButton")
        compare(review.enabled, false)
        type(findChild(sheet, "amountInput"), "4")
        compare(findChild(sheet, "amountLine").text, "Only 3 ETH in Main on Ethereum.")
        compare(review.enabled, false)
        keyClick(Qt.Key_Backspace)
        type(findChild(sheet, "amountInput"), "1 000")
        compare(findChild(sheet, "amountInput").text, "1000", "blanks go as they are typed")
        state.amount = ""
        type(findChild(sheet, "amountInput"), "1,5")
        compare(findChild(sheet, "amountInput").text, "1,5", "a decimal comma stays as typed in this locale")
        compare(findChild(sheet, "amountInput").color, Theme.red)
        state.amount = ""
        // Below the body's fold: tapped where it is.
        findChild(sheet, "chip50%").clicked()
        compare(state.amount, "1.5")
        compare(findChild(sheet, "amountInput").text, "1.5")
        compare(findChild(sheet, "chip50%").on, true)
        compare(review.enabled, true)
    }

    function test_paste() {
        const sheet = make()
        cardFixtures.setClipboardText("  " + recipient + "\n")
        mouseClick(findChild(sheet, "pasteButton"))
        compare(sheet.state.address, recipient)
        compare(findChild(sheet, "addressInput").text, recipient)
        cardFixtures.setClipboardText("x".repeat(100))
        mouseClick(findChild(sheet, "pasteButton"))
        compare(sheet.state.address, recipient)
        compare(testApp.toasts.text, "Nothing to paste")
    }

    function test_saveAnAddressThenPickItWhileHeld() {
        const sheet = make()
        mouseClick(findChild(sheet, "addAddressRow"))
        tryVerify(() => findChild(sheet, "saveAddressForm") !== null)
        const save = findChild(sheet, "saveAddress")
        compare(save.enabled, false)
        type(findChild(sheet, "labelInput").input, "Landlord")
        type(findChild(sheet, "newAddressInput").input, "vitalik.eth")
        compare(findChild(sheet, "addError").text, "Not a valid EVM address")
        findChild(sheet, "newAddressInput").text = ""
        type(findChild(sheet, "newAddressInput").input, recipient)
        compare(save.enabled, true)
        mouseClick(save)
        tryVerify(() => findChild(sheet, "sendForm") !== null)
        compare(testApp.toasts.text, "Landlord saved. Usable in 24 hours.")
        compare(sheet.state.address, "", "saving does not fill the recipient")
        const row = findChild(sheet, "savedRow")
        verify(row !== null)
        compare(row.text, "Landlord")
        compare(row.opacity, 0.65)
        // A right click offers Remove and picks nothing.
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        tryVerify(() => findChild(row, "savedMenu") !== null && findChild(row, "savedMenu").opened)
        wait(50)
        compare(sheet.state.address, "")
        findChild(row, "savedMenu").close()
        tryVerify(() => !findChild(row, "savedMenu").opened)
        // With Whitelist only off a held address can be picked (its review says it is on hold); with
        // it on, the pick is refused.
        mouseClick(row)
        compare(sheet.state.address, recipient)
        sheet.state.address = ""
        testApp.wallets.whitelistOnly = true
        tryVerify(() => findChild(sheet, "savedRow") !== null)
        mouseClick(findChild(sheet, "savedRow"))
        compare(sheet.state.address, "")
        compare(testApp.toasts.text, "This address unlocks 24 hours after it was saved")
        testApp.wallets.whitelistOnly = false
        // Typed by hand it shows the hold, and Whitelist only keeps Review off for it.
        sheet.state.address = recipient
        sheet.state.amount = "1"
        compare(findChild(sheet, "statusText").text, "Unlocks 24 hours after it was saved")
        compare(findChild(sheet, "reviewButton").enabled, true)
        testApp.wallets.whitelistOnly = true
        compare(findChild(sheet, "reviewButton").enabled, false)
        testApp.wallets.whitelistOnly = false
        sheet.state.removeSaved(0)
        compare(findChild(sheet, "savedRow"), null)
    }

    function test_reviewShowsTheWalletsAnswerAndReturnReviewsOnlyWhenAllowed() {
        const sheet = make()
        const state = sheet.state
        state.address = recipient
        state.amount = "0"
        keyClick(Qt.Key_Return)
        compare(state.error, "", "Return does nothing while Review is off")
        state.amount = "1"
        keyClick(Qt.Key_Return)
        tryCompare(state, "busy", false)
        compare(findChild(sheet, "amountLine").text, "This wallet can't do that here.")
        // A network change clears the error.
        state.chainIndex = 8
        compare(state.error, "")
    }

    function test_whitelistOnlyOffAsksForThePassword() {
        const sheet = make()
        testApp.wallets.whitelistOnly = true
        const toggle = findChild(sheet, "whitelistSwitch")
        compare(toggle.checked, true)
        mouseClick(toggle)
        tryCompare(testApp.passwords, "open", true)
        compare(testApp.passwords.reason, "Turn off Whitelist only")
        compare(toggle.checked, true, "on until the password is given")
        testApp.passwords.answer("wrong")
        tryCompare(sheet.state, "checkingOwner", false)
        compare(testApp.wallets.whitelistOnly, true)
        compare(testApp.toasts.text, "Whitelist only stays on: the wallet password didn’t match.")
        mouseClick(toggle)
        tryCompare(testApp.passwords, "open", true)
        testApp.passwords.answer("correct horse")
        tryCompare(testApp.wallets, "whitelistOnly", false)
        compare(toggle.checked, false)
        // On again without a question.
        mouseClick(toggle)
        compare(testApp.wallets.whitelistOnly, true)
        compare(testApp.passwords.open, false)
        testApp.wallets.whitelistOnly = false
    }

    // Over the page's sheet: the dialog shows above it, takes the clicks and the password, and the
    // sheet stays open.
    function test_thePasswordDialogComesUpOverTheSheet() {
        tryCompare(testApp.wallets, "walletCount", 2)
        testApp.wallets.whitelistOnly = true
        testApp.model.openPage("wallets", "send")
        const root = createTemporaryObject(pageView, test)
        const page = root.page
        tryVerify(() => findChild(page, "sendForm") !== null)
        const toggle = findChild(page, "whitelistSwitch")
        tryVerify(() => toggle.visible)
        mouseClick(toggle)
        const dialog = findChild(root, "passwordDialog")
        tryVerify(() => dialog.visible)
        const field = findChild(dialog, "passwordField")
        mouseClick(field)
        verify(field.activeFocus, "the dialog takes the click")
        for (const c of "correct horse") keyClick(c)
        compare(field.text, "correct horse")
        mouseClick(findChild(dialog, "passwordUnlock"))
        tryCompare(testApp.wallets, "whitelistOnly", false)
        compare(page.pageModel.sheetId, "send", "the sheet beneath stays open")
        verify(findChild(page, "sendForm") !== null)
        page.pageModel.dismissSheet()
    }

    function test_thePageOpensTheSendAndTransferSheets() {
        tryCompare(testApp.wallets, "walletCount", 2)
        testApp.model.openPage("wallets", "send")
        const root = createTemporaryObject(pageView, test)
        const page = root.page
        tryCompare(page.pageModel, "sheetId", "send")
        tryVerify(() => findChild(page, "sendForm") !== null)
        page.pageModel.dismissSheet()
        testApp.model.openPage("wallets", "transfer")
        page.pageModel.readRequest()
        tryCompare(page.pageModel, "sheetId", "transfer")
        tryVerify(() => findChild(page, "transferSheet") !== null)
        const arrival = findChild(page, "arrivalNote")
        compare(arrival.text.indexOf("Arrives at Savings"), 0)
        page.pageModel.dismissSheet()
    }
}
