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
    // Every chip made at once in the kit's flow: where the transfer tab's chips belong.
    Component {
        id: everyChip
        PayFlow {
            property var names: []
            spacing: 6
            lineSpacing: 6
            Repeater {
                model: parent.names
                delegate: PayChip {
                    id: reference
                    required property var modelData
                    objectName: "referenceChip"
                    text: modelData.name
                    on: modelData.on
                    PayLogo { name: reference.text; size: 16; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }
    }
    Component {
        id: scrolledTransfer
        Flickable {
            readonly property alias transfer: inner
            width: 520
            height: 300
            contentHeight: inner.height
            PayTransfer { id: inner; width: 520; app: testApp }
        }
    }
    Component {
        id: exploreView
        PayExploreMore { width: 520; app: chatApp; label: "services"; items: PayServices.moreServices() }
    }

    // The chips made and shown (a line kept for reuse is hidden), in the order of the lines.
    function chips(view) {
        let out = []
        const walk = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible) continue
                if (child.objectName === "payeeChip") out.push(child)
                else walk(child)
            }
        }
        walk(findChild(view, "payeeChips"))
        return out
    }
    function chip(view, name) {
        return chips(view).find((c) => c.text === name) || null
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

    // The chips' places against the same chips made at once in the flow, each mapped into `flow`.
    function compareWithEveryChip(view, width) {
        const form = view.form
        let names = []
        for (let i = 0; i < form.chips.count; ++i) names.push({ name: form.chips.get(i).name, on: form.chips.get(i).on })
        // Below the view and out of the pointer's way.
        const reference = createTemporaryObject(everyChip, test, { width: width, names: names, z: -1, enabled: false })
        waitForItemPolished(reference)
        const placed = Array.from(reference.children).filter((c) => c.objectName === "referenceChip")
        const flow = findChild(view, "payeeChips")
        compare(flow.height, reference.implicitHeight)
        const made = chips(view)
        verify(made.length > 0)
        for (const c of made) {
            const i = names.findIndex((n) => n.name === c.text)
            const at = c.mapToItem(flow, 0, 0)
            const want = placed[i]
            compare(want.text, c.text)
            compare([c.text, at.x, at.y, c.width, c.on], [c.text, want.x, want.y, want.width, want.on])
        }
        reference.destroy()
        return made
    }

    function test_thePayeeChipsWrapAsEveryChipInTheFlow() {
        const data = [
            { tag: "short names", names: ["Mom", "Landlord", "Bo", "Ana Lopez", "Studio rent", "Payroll, Berlin office", "Al"] },
            { tag: "a name wider than the tab", names: ["Mom", "A payee whose name runs on and on past the edge of the transfer tab, Berlin", "Bo"] },
            { tag: "letters beyond ASCII", names: ["Zoë Ångström", "Мама", "東京の家賃", "Café Ünal"] },
        ]
        for (const row of data) {
            payFixtures.setPayees(testApp.payments, row.names.map((n) => [n, evm]))
            const view = createTemporaryObject(transferView, test)
            waitForRendering(view)
            compare(chips(view).length, row.names.length, row.tag)
            compareWithEveryChip(view, 520)

            // A chip turned on (its name in Medium) is the same chip, and the lines follow its width.
            const picked = chip(view, row.names[row.names.length - 1])
            mouseClick(picked)
            verify(picked.on, row.tag)
            verify(chip(view, row.names[row.names.length - 1]) === picked, row.tag)
            compareWithEveryChip(view, 520)
            view.destroy()
        }
    }

    function test_thePayeeChipsMakeOnlyTheLinesNearThePagesView() {
        let payees = []
        for (let i = 0; i < 400; ++i) payees.push([["Landlord ", "Ana Lopez ", "Studio rent ", "Mom ", "Payroll, Berlin office "][i % 5] + i, evm])
        payFixtures.setPayees(testApp.payments, payees)
        const page = createTemporaryObject(scrolledTransfer, test)
        waitForRendering(page)
        const view = page.transfer
        const flow = findChild(view, "payeeChips")
        // Far more lines than the page shows, and only those near the top are made.
        verify(flow.height > 10 * page.height)
        const first = chips(view)
        verify(first.length > 0 && first.length < 150, "made " + first.length)
        compare(first[0].text, "Landlord 0")
        compareWithEveryChip(view, 520)

        // At the end of the page the last chips are made, where the flow of every chip puts them.
        page.contentY = flow.mapToItem(page.contentItem, 0, flow.height).y - page.height
        waitForRendering(page)
        const last = chips(view)
        verify(last.length < 150, "made " + last.length)
        verify(last.some((c) => c.text === "Payroll, Berlin office 399"))
        compareWithEveryChip(view, 520)
        // A click on one of them picks its payee.
        mouseClick(chip(view, "Payroll, Berlin office 399"))
        compare(view.form.to, "Payroll, Berlin office 399")
        verify(chip(view, "Payroll, Berlin office 399").on)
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
