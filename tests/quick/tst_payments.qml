import QtQuick
import QtTest
import Brisel

// The payments views in a window: the transfer tab's recipient field (paste, clear, the payee chips,
// an ENS name in capitals, a Solana address with a token it cannot take) and its Review, which leaves
// the prefilled send and opens the Wallets page; the explore sheet, whose pick closes it and asks the
// assistant, and sends nothing while a reply runs.
TestCase {
    id: test
    name: "Payments"
    when: windowShown
    width: 900
    height: 800
    visible: true

    readonly property string evm: "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed"
    readonly property string solana: "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v"

    Component {
        id: transferView
        PayTransfer { width: 520; app: testApp }
    }
    Component {
        id: exploreView
        PayExploreMore { width: 520; app: chatApp; label: "services"; items: PayServices.moreServices() }
    }

    function chip(view, name) {
        const flow = findChild(view, "payeeChips")
        for (let i = 0; i < flow.children.length; ++i)
            if (flow.children[i].objectName === "payeeChip" && flow.children[i].text === name) return flow.children[i]
        return null
    }
    function typeInto(field, text) {
        mouseClick(field)
        for (let i = 0; i < text.length; ++i) keyClick(text[i])
    }

    function init() {
        payFixtures.dropPrefill(testApp.wallets)
        payFixtures.setPayees(testApp.payments, [["Landlord", evm], ["Mom", solana]])
        testApp.model.openPage("payments")
    }

    function test_theRecipientFieldAndReview() {
        const view = createTemporaryObject(transferView, test)
        const form = view.form
        const review = findChild(view, "reviewButton")
        const paste = findChild(view, "pasteButton")
        const clear = findChild(view, "clearButton")
        const logo = findChild(view, "recipientLogo")
        waitForRendering(view)

        // An empty form: the Paste button, no logo, no hint, no problem, Review off.
        verify(paste.visible)
        verify(!clear.visible)
        verify(!logo.visible)
        compare(form.hintText, "")
        compare(findChild(view, "problemLine").opacity, 0)
        verify(!review.enabled)

        // Pasting text with spaces and a line break around an address leaves the bare address.
        cardFixtures.setClipboardText("  " + evm + "\n ")
        mouseClick(paste)
        compare(form.to, evm)
        compare(findChild(view, "recipientField").text, evm)
        compare(form.hintText, "New address, double-check it")
        verify(clear.visible)
        tryCompare(logo, "opacity", 1)

        // Clear empties it: the logo and the hint go, Paste returns.
        mouseClick(clear)
        compare(form.to, "")
        verify(paste.visible)
        tryCompare(logo, "visible", false)

        // Nothing textual on the clipboard: the field stays empty.
        payFixtures.clearClipboard()
        mouseClick(paste)
        compare(form.to, "")

        // A chip picks its payee; it is on only for the exact name.
        const landlord = chip(view, "Landlord")
        verify(landlord !== null)
        mouseClick(landlord)
        compare(form.to, "Landlord")
        verify(landlord.on)
        verify(!chip(view, "Mom").on)
        compare(form.hintText, "Saved payee, " + evm)
        compare(form.hintTone, "green")
        mouseClick(clear)
        typeInto(findChild(view, "recipientField"), "landlord")
        compare(form.to, "landlord")
        compare(form.hintTone, "green")
        verify(!landlord.on)

        // A Solana address with a token it cannot take: the route's line, Review off even with an amount.
        mouseClick(clear)
        cardFixtures.setClipboardText(solana)
        mouseClick(paste)
        form.token = "ETH"
        typeInto(findChild(view, "amountField"), "5")
        compare(form.amount, "5")
        compare(findChild(view, "problemText").text, "ETH can't be sent to this address. Pick another token.")
        tryCompare(findChild(view, "problemLine"), "opacity", 1)
        verify(!review.enabled)
        form.token = "SOL"
        compare(form.problem, "")
        verify(review.enabled)

        // An ENS name typed in capitals, then Review.
        mouseClick(clear)
        typeInto(findChild(view, "recipientField"), "Vitalik.ETH")
        compare(form.hintText, "ENS name")
        form.token = "USDC"
        form.amount = ""
        typeInto(findChild(view, "amountField"), "1200.5")
        verify(review.enabled)
        mouseClick(review)
        compare(testApp.model.route, "wallets")
        const prefill = payFixtures.prefill(testApp.wallets)
        compare(prefill.address, "vitalik.eth")
        compare(prefill.amount, "1200.5")
        compare(prefill.token, "USDC")
        compare(prefill.chain, "base")
        compare(prefill.callback, false)
        // The form keeps its values.
        compare(form.to, "Vitalik.ETH")
        compare(form.amount, "1200.5")
    }

    function test_compactTokenField() {
        const view = createTemporaryObject(transferView, test, { compact: true })
        waitForRendering(view)
        verify(findChild(view, "tokenField").width <= 130)
        view.compact = false
        waitForRendering(view)
        verify(findChild(view, "tokenField").width > 130)
    }

    function test_anExplorePickAsksTheAssistantOnce() {
        const more = createTemporaryObject(exploreView, test)
        waitForRendering(more)
        chatApp.model.openPage("payments")
        mouseClick(findChild(more, "exploreMore"))
        tryVerify(() => more.sheet !== null)
        const sheet = more.sheet
        tryVerify(() => findChild(sheet, "exploreSearchField").activeFocus)
        compare(findChild(sheet, "exploreList").count, 8)

        // Searching folds case; nothing found says so.
        keyClick("C"); keyClick("r"); keyClick("Y"); keyClick("p"); keyClick("t"); keyClick("o")
        tryCompare(findChild(sheet, "exploreList"), "count", 3)
        sheet.q = "nothing like it"
        tryCompare(findChild(sheet, "exploreList"), "count", 0)
        verify(findChild(sheet, "noResults").visible)
        sheet.q = ""
        tryCompare(findChild(sheet, "exploreList"), "count", 8)

        // A pick closes the sheet, and the question is the chat's newest user message.
        const first = findChild(findChild(sheet, "exploreList"), "exploreRow")
        mouseClick(first)
        tryVerify(() => more.sheet === null)
        verify(!more.open)
        compare(cardFixtures.lastUserText(chatApp.model), "Tell me about OpenAI GPT-5")
        compare(chatApp.model.route, "home")
        verify(chatApp.model.busy)

        // While that reply runs, a pick only closes the sheet: nothing is sent and the page stays.
        chatApp.model.openPage("payments")
        mouseClick(findChild(more, "exploreSearch"))
        tryVerify(() => more.sheet !== null)
        compare(findChild(more.sheet, "exploreSearchField").text, "")  // a fresh sheet
        mouseClick(findChild(findChild(more.sheet, "exploreList"), "exploreRow"))
        tryVerify(() => more.sheet === null)
        compare(cardFixtures.lastUserText(chatApp.model), "Tell me about OpenAI GPT-5")
        compare(chatApp.model.route, "payments")
        chatApp.model.stopReply()
        tryCompare(chatApp.model, "busy", false)
    }
}
