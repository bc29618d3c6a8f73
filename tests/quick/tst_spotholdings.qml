import QtQuick
import QtQuick.Templates as T
import QtTest
import Brisel

// The Solana tokens section over the local Solana runtime (spotHoldingsFixtures): the wallet's
// tokens are listed by value, the ones without a price open behind the toggle, a row opens its
// holding sheet, and "50%" with SOL closes the sheet and reaches the sale's review.
Item {
    id: root
    width: 800
    height: 900

TestCase {
    id: test
    name: "SpotHoldingsSection"
    when: windowShown

    Component {
        id: sectionComponent
        SpotHoldingsSection { width: 600 }
    }

    function find(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found) return found
        }
        return null
    }
    function all(item, name, out) {
        if (item.objectName === name && item.visible) out.push(item)
        for (let i = 0; i < item.children.length; ++i) all(item.children[i], name, out)
        return out
    }
    function texts(item, name) { return all(item, name, []).map(t => t.text) }
    function findText(item, text) {
        if (!item) return null
        if (item.text === text && item.visible) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findText(item.children[i], text)
            if (found) return found
        }
        return null
    }

    function test_listsOpensTheUnpricedAndSellsHalfForSOL() {
        compare(spotHoldingsFixtures.missing, "")
        const section = createTemporaryObject(sectionComponent, root, { app: spotHoldingsFixtures.app })
        verify(section && section.sectionState)
        tryCompare(section.sectionState, "active", true)
        tryVerify(() => section.sectionState.head.view === "total", 15000, "the holdings were read")
        tryVerify(() => section.sectionState.unpriced.length === 2, 5000)
        compare(find(section, "holdingsTotal").text, "$40.00")
        const priced = find(section, "pricedRows")
        tryVerify(() => texts(priced, "holdingValue").length === 2)
        compare(texts(priced, "holdingSymbol"), ["RAY", "JUP"])
        compare(texts(priced, "holdingValue"), ["$30.00", "$10.00"])
        compare(texts(priced, "holdingPnl"), ["No cost recorded", "No cost recorded"])
        compare(find(section, "toggleText").text, "2 more with no price")
        verify(find(section, "holdingsSource").text.startsWith("Balances from Solana, prices from Jupiter."))

        // The tokens without a price, BONK before abc.
        const unpricedRows = find(section, "unpricedRows")
        compare(unpricedRows.visible, false)
        mouseClick(find(section, "unpricedToggle"))
        compare(section.sectionState.showUnpriced, true)
        tryCompare(unpricedRows, "opacity", 1)
        tryVerify(() => texts(unpricedRows, "holdingSymbol").length === 2)
        compare(texts(unpricedRows, "holdingSymbol"), ["BONK", "abc"])
        compare(texts(unpricedRows, "holdingValue"), ["No price", "No price"])
        compare(find(section, "toggleText").text, "Hide tokens with no price")

        // A row opens its sheet.
        const rows = all(priced, "holdingSymbol", [])
        mouseClick(rows[0])
        compare(section.sectionState.openMint, spotHoldingsFixtures.thirty)
        tryVerify(() => find(T.Overlay.overlay, "holdingSheet") !== null)
        const sheet = find(T.Overlay.overlay, "holdingSheet")
        tryVerify(() => sheet.visible && find(sheet, "sell50").width > 0)
        compare(find(sheet, "sheetAmount").text, "30 RAY")
        compare(find(sheet, "sheetNote").text, "Brisel has no record of buying this, so it can't show a cost or P&L.")
        compare(find(sheet, "sellLine").text, "Through Jupiter, with the usual review and your wallet password.")
        verify(find(sheet, "explorerButton").visible)

        // "SOL", then "50%": the sheet closes at once, and the sale asks Jupiter for SOL after it.
        const quotesBefore = spotHoldingsFixtures.quotes()
        mouseClick(findText(find(sheet, "payoutSwitch"), "SOL"))
        compare(section.sectionState.toUSDC, false)
        mouseClick(find(sheet, "sell50"))
        compare(section.sectionState.openMint, "")
        tryVerify(() => find(T.Overlay.overlay, "holdingSheet") === null, 2000, "the sheet closed")
        compare(spotHoldingsFixtures.quotes(), quotesBefore, "nothing asked before the sheet went")
        tryVerify(() => spotHoldingsFixtures.reviewTitle() === "Sell RAY", 10000)
        compare(spotHoldingsFixtures.lastQuote(),
                "15000000 " + spotHoldingsFixtures.thirty + ">So11111111111111111111111111111111111111112")
        spotHoldingsFixtures.closeReview()
    }
}
}
