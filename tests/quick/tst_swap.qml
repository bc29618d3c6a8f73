import QtQuick
import QtTest
import Brisel

// The swap sheet over a root whose routes answer from memory (VESK Intents 9.87, Relay 9.81) and
// whose one wallet holds 250 USDC and 0.5 ETH on Base without a VESK account yet: a preview, a swap
// typed and reviewed, a bridge to Hyperliquid, the Bitcoin address warning, and the VESK account
// prompt answered with the wallet password "correct horse" in the root's dialog.
TestCase {
    id: test
    name: "SwapSheet"
    when: windowShown
    width: 540
    height: 1000
    visible: true

    Component {
        id: view
        Item {
            width: 540
            height: 1000
            property alias sheet: sheet
            SwapSheet { id: sheet; x: 20; y: 20; app: swapApp }
            PasswordLayer { anchors.fill: parent; app: swapApp }
        }
    }
    SignalSpy { id: reviews; signalName: "reviewAsked" }

    function init() {
        swapFixtures.reset()
        swapApp.toasts.dismiss()
        reviews.clear()
    }
    function cleanup() {
        if (swapApp.passwords.open) swapApp.passwords.cancel()
    }
    function open(kind) {
        const root = createTemporaryObject(view, test)
        swapFixtures.open(root.sheet.state, kind)
        reviews.target = root.sheet
        return root.sheet
    }
    function typeInto(item, text) {
        item.forceActiveFocus()
        for (const c of text) keyClick(c)
    }

    function test_aPreviewNeedsNoFunds() {
        swapFixtures.giveVeskAccount()
        const sheet = open("quote")
        compare(sheet.title, "Try a quote")
        compare(sheet.subtitle, "Live VESK Intents prices, no funds needed")
        compare(sheet.state.fromTrailing, "Preview")
        verify(!findChild(sheet, "flipButton").visible)  // no share row in a preview
        const footer = findChild(sheet, "previewButton")
        verify(footer.visible)
        compare(footer.text, "Swap from your wallet")
        verify(!findChild(sheet, "reviewButton").visible)
        tryCompare(findChild(sheet, "outText"), "text", "9.87", 3000)
        verify(findChild(sheet, "routeLines").visible)
        verify(findChild(sheet, "confidentialRow").visible)
        compare(findChild(sheet, "confidentialNote").text, "Needs a Drovo partner key (Wallets, Security).")
        verify(!findChild(sheet, "confidentialSwitch").enabled)
    }

    function test_aSwapIsTypedAndReviewed() {
        const sheet = open("swap")
        compare(sheet.title, "Swap")
        compare(sheet.subtitle, "On Base")
        compare(sheet.state.fromTrailing, "0.5 available")
        const review = findChild(sheet, "reviewButton")
        verify(!review.enabled)
        typeInto(findChild(sheet, "amountField").input, "0.1")
        compare(sheet.state.amount, "0.1")
        tryVerify(() => review.enabled, 3000)
        compare(findChild(sheet, "outText").text, "9.87")
        mouseClick(review)
        compare(reviews.count, 1)
        compare(reviews.signalArguments[0][0], "intents")
        // More than held: the shortfall line, and no review.
        sheet.state.amount = "2"
        compare(findChild(sheet, "shortfallLine").text, "Only 0.5 ETH on Base.")
        verify(!review.enabled)
        // A chip fills in a share of the holding.
        mouseClick(findChild(sheet, "chipMax"))
        compare(sheet.state.amount, "0.5")
    }

    function test_aBridgeToHyperliquid() {
        const sheet = open("bridge")
        compare(sheet.title, "Bridge")
        compare(sheet.subtitle, "Base to Arbitrum")
        sheet.state.toIndex = 10
        compare(sheet.subtitle, "Base to Hyperliquid")
        compare(sheet.state.toSym, "USDC")
        verify(findChild(sheet, "hyperliquidNote").visible)
        verify(!findChild(sheet, "flipButton").enabled)
        sheet.state.amount = "100"
        tryCompare(findChild(sheet, "outText"), "text", "9.87", 3000)
        verify(findChild(sheet, "reviewButton").enabled)
    }

    function test_theBitcoinAddressWarning() {
        const sheet = open("bridge")
        sheet.state.toIndex = 9
        const field = findChild(sheet, "btcField")
        verify(field.visible)
        verify(!findChild(sheet, "btcWarning").visible)  // nothing typed yet
        sheet.state.amount = "100"
        tryCompare(findChild(sheet, "outText"), "text", "9.87", 3000)
        verify(!findChild(sheet, "reviewButton").enabled)
        typeInto(field.input, "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5")
        verify(findChild(sheet, "btcWarning").visible)
        field.input.text = ""
        typeInto(field.input, "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4")
        verify(!findChild(sheet, "btcWarning").visible)
        tryVerify(() => findChild(sheet, "reviewButton").enabled, 3000)
    }

    function test_theVeskPromptAsksForTheWalletPassword() {
        const sheet = open("swap")
        sheet.state.toIndex = 8  // the VESK chain
        const prompt = findChild(sheet, "veskPrompt")
        verify(prompt.visible)
        const add = findChild(sheet, "veskAddButton")
        compare(add.text, "Add")
        mouseClick(add)
        compare(add.text, "Adding")
        verify(!add.enabled)
        tryVerify(() => swapApp.passwords.open, 3000)
        swapApp.passwords.answer("correct horse")
        tryVerify(() => !prompt.visible, 3000)
        compare(swapApp.toasts.text, "VESK account added")
        compare(findChild(sheet, "errorLine").visible, false)
    }

    function test_aCancelledPasswordLeavesThePrompt() {
        const sheet = open("swap")
        sheet.state.toIndex = 8
        mouseClick(findChild(sheet, "veskAddButton"))
        tryVerify(() => swapApp.passwords.open, 3000)
        swapApp.passwords.cancel()
        tryVerify(() => findChild(sheet, "errorLine").visible, 3000)
        compare(findChild(sheet, "veskAddButton").text, "Add")
        verify(findChild(sheet, "veskPrompt").visible)
    }
}
