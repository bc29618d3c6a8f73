import QtQuick
import QtTest
import Brisel

// The Spot screen over local stand-ins of Jupiter and a Solana node (spotFixtures): the first token
// is selected; a typed search waits for quiet and lists Jupiter's other rows with their audit after
// the verified ones; a pasted mint is searched at once; a held token's chip selects it; a typed buy
// is quoted 0.45 s after the last key; "Swap" opens the buy's review; a finished buy shows its result
// for 3.2 s, then the position card with its cost and profit, whose sell opens the sale's review; a
// new first wallet empties the holdings before its own load.
Item {
    id: root
    width: 1000
    height: 900

TestCase {
    id: test
    name: "SpotScreen"
    when: windowShown

    readonly property var app: spotFixtures.app
    readonly property string jup: "JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN"
    readonly property string bonk: "Bonk111111111111111111111111111111111111111"

    Component {
        id: screenComponent
        SolanaSwapScreen { width: 900 }
    }

    function find(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found) return found
        }
        return null
    }
    function make(memes) {
        const screen = createTemporaryObject(screenComponent, root, { app: test.app, memes: memes === true })
        verify(screen && screen.state)
        tryCompare(screen.state, "active", true)
        return screen
    }

    function test_a_selectsTheFirstRow() {
        const screen = make()
        tryCompare(screen.state, "selId", test.jup, 5000)
        compare(screen.state.rows[0].id, test.jup)
        compare(screen.state.rows[0].selected, true)
        compare(find(screen, "panelSymbol").text, "Buy JUP")
    }

    function test_b_typedSearchWaitsThenListsRemoteRowsWithAudits() {
        const screen = make()
        tryCompare(screen.state, "selId", test.jup, 5000)
        const before = spotFixtures.count("search")
        const field = find(screen, "searchField")
        field.forceActiveFocus()
        keyClick("b"); keyClick("o"); keyClick("n")
        compare(screen.state.search, "bon")
        wait(150)
        compare(spotFixtures.count("search"), before, "no request while typing")
        tryCompare(screen.state, "remoteFor", "bon", 5000)
        compare(spotFixtures.lastQuery(), "bon")
        const rows = screen.state.rows
        compare(rows.length, 2)
        compare(rows[0].symbol, "BONK")
        compare(rows[1].symbol, "BONX")
        verify(rows[1].tags.length > 0, "the unverified row carries its audit")
        compare(find(screen, "holdingsStrip").visible, false)
        verify(find(screen, "footnote").text.startsWith("Verified tokens first"))
    }

    function test_c_pastedMintIsSearchedAtOnce() {
        const screen = make()
        const before = spotFixtures.count("search")
        screen.state.search = "Bonx111111111111111111111111111111111111111"
        tryVerify(() => spotFixtures.count("search") > before, 300, "searched without the 0.35 s wait")
        tryCompare(screen.state, "remoteLoading", false, 5000)
        compare(screen.state.rows.length, 2)
        compare(screen.state.rows[1].symbol, "BONX")
    }

    function test_d_holdingsChipSelectsItsToken() {
        const screen = make()
        tryVerify(() => screen.state.chips.length === 2, 5000)
        compare(screen.state.chips[0].symbol, "JUP")
        compare(screen.state.chips[0].value, "$18")
        compare(screen.state.chips[1].label, "BONK, $0.10")
        tryCompare(screen.state, "selId", test.jup, 5000)
        let chip = null
        const strip = find(screen, "holdingsStrip")
        // Once the strip is laid out below the search field.
        tryVerify(() => {
            const all = []
            collect(strip, all)
            chip = all.length > 1 ? all[1] : null
            return chip !== null && chip.mapToItem(root, 0, 0).y > 0 && chip.mapToItem(root, 0, 0).x > 0
        })
        compare(chip.modelData.symbol, "BONK")
        mouseClick(chip)
        tryCompare(screen.state, "selId", test.bonk)
    }
    function collect(item, out) {
        if (item.objectName === "holdingChip") out.push(item)
        for (let i = 0; i < item.children.length; ++i) collect(item.children[i], out)
    }

    function test_e_quote045SecondsAfterTheLastKey() {
        const screen = make()
        tryCompare(screen.state, "selId", test.jup, 5000)
        tryCompare(screen.state, "quoting", false, 5000)
        screen.state.amtText = "1"
        screen.state.amtText = "10"
        compare(screen.state.quoteText, "")
        wait(300)
        compare(screen.state.quoteText, "", "still waiting for quiet")
        tryCompare(screen.state, "quoteText", "\u2248 20 JUP", 3000)
        compare(spotFixtures.lastQuoteAmount(), "10000000")
        compare(find(screen, "quoteAmount").text, "20 JUP")
    }

    function test_f_narrowScreenShowsThePanelOnlyOnceATokenIsChosen() {
        const screen = make()
        screen.width = 680
        compare(screen.state.wide, true)
        screen.width = 679
        compare(screen.state.wide, false)
        tryCompare(screen.state, "selId", test.jup, 5000)
        compare(find(screen, "swapBox").visible, true)
    }

    function test_g_swapReviewsTheBuyAndTheResultShowsOnceThenTheCard() {
        let screen = make()
        tryCompare(screen.state, "selId", test.jup, 5000)
        screen.state.amtText = "10"
        tryVerify(() => screen.state.box.disabled === false, 5000)
        compare(find(screen, "quoteAmount").text, "20 JUP")
        compare(find(screen, "available").text, "100 USDC available")
        compare(find(screen, "fundingRow").visible, false)
        mouseClick(find(screen, "swapButton"))
        tryVerify(() => spotFixtures.reviewTitle() === "Buy JUP", 5000)
        spotFixtures.closeReview()

        spotFixtures.finishBuy(test.jup, "JUP", "20000000", 16, 20)
        tryVerify(() => screen.state.done.id !== undefined)
        const done = find(screen, "doneView")
        verify(done.visible)
        tryVerify(() => find(done, "doneAmount").text === "+20 JUP", 2000)
        compare(find(done, "doneDetail").text, "\u2248 $16.00 in USDC")
        verify(!find(screen, "swapButton").visible)
        wait(2000)
        verify(screen.state.done.id !== undefined, "still shown after 2 s")
        tryVerify(() => screen.state.done.id === undefined, 2500)

        const card = find(screen, "positionCard")
        tryVerify(() => card.visible, 5000)
        compare(find(card, "heldAmount").text, "20 JUP")
        compare(find(card, "averageCost").text.startsWith("Avg cost $0.8"), true)
        compare(find(card, "costResult").text, "+$2 (+12.50%)")
        mouseClick(find(card, "sell50"))
        tryVerify(() => spotFixtures.reviewTitle() === "Sell JUP", 5000)
        spotFixtures.closeReview()

        // Shown once: a screen opened again does not show the trade.
        screen.destroy()
        wait(0)
        screen = make()
        tryCompare(screen.state, "selId", test.jup, 5000)
        wait(200)
        compare(screen.state.done.id, undefined)
        compare(find(screen, "doneView").active, false)
    }

    function test_z_walletSwitchEmptiesTheHoldingsFirst() {
        const screen = make()
        tryVerify(() => screen.state.chips.length === 2, 5000)
        spotFixtures.hold("rpc")
        spotFixtures.switchWallet()
        test.app.spotHoldings.refresh(true)
        compare(screen.state.chips.length, 0)
        compare(test.app.spotHoldings.state, "loading")
        spotFixtures.release()
        tryVerify(() => screen.state.chips.length === 1, 5000)
        compare(screen.state.chips[0].symbol, "RAY")
    }

    // Last: it leaves Solana unreadable for the rest of the run.
    function test_zz_aBalanceNoReadReachedIsUnknownNotZero() {
        const screen = make()
        tryCompare(screen.state, "selId", test.jup, 5000)
        spotFixtures.addUnreadWallet()
        tryCompare(find(screen, "available"), "text", "Couldn't read your USDC balance yet.", 5000)
        compare(find(screen, "fundingRow").visible, false)
        compare(screen.state.box.disabled, true)
    }
}
}
