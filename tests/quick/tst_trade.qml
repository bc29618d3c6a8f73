import QtQuick
import QtTest
import Brisel

// The Trade page against a local stand-in of Hyperliquid's info endpoint: it opens on Markets ›
// Perps at HYPE with candles, book and trades; a new timeframe empties the chart and loads at once;
// a stopped endpoint keeps the book and turns the source line after two failures, a restarted one
// goes live. The market menu finds TSLA and Return switches to it; the header's figures and the
// stale mark label; the move chip sends its question and shows the chat; while a reply runs the ask
// field keeps its text and cannot send. The typed value field reads "$2,000", "12x", "7.5" in US
// English, and a decimal comma and grouping dots in German.
Item {
    id: root
    width: 1200
    height: 1400

    Component {
        id: pageScene
        TradePage {
            width: 1200
            height: 1400
            app: tradeFixtures.app
        }
    }
    Component {
        id: typedScene
        Item {
            width: 300
            height: 60
            property alias field: typed
            TradeTypedValue {
                id: typed
                x: 20
                y: 20
                prefix: "$"
                from: 5
                to: 5000
                step: 1
                value: 1250
                onValueCommitted: (v) => value = v
            }
        }
    }

    TestCase {
        id: test
        name: "Trade"
        when: windowShown

        readonly property var terminal: tradeFixtures.app.tradePage.terminal

        function openPage() {
            const page = createTemporaryObject(pageScene, root)
            verify(page)
            tryVerify(() => terminal.known && terminal.candles.length > 0 && terminal.bookReady && terminal.tradeRows.length > 0, 20000)
            return page
        }

        function test_1_opensOnPerpsAtHypeWithLiveData() {
            const page = openPage()
            compare(page.tab, "markets")
            const kinds = findChild(page, "marketKinds")
            compare(kinds.selection, "perps")
            compare(terminal.coin, "HYPE")
            compare(findChild(page, "pickerTitle").text, "HYPE-USD")
            verify(findChild(page, "widePanels"))
            compare(findChild(page, "bookSource").text, "Live from Hyperliquid")
            compare(findChild(page, "chartStatus").visible, false)
            compare(terminal.askRows.length, 7)
            compare(terminal.stats.length, 6)
            compare(terminal.stats[0].value, "$40.00")
            compare(terminal.stats[5].value, "Hyperliquid")
            compare(terminal.tpText, "43.2")
        }

        function test_2_aNewTimeframeLoadsAtOnce() {
            const page = openPage()
            const before = tradeFixtures.intervals().length
            findChild(page, "timeframes").selection = "4H"
            compare(terminal.candles.length, 0)
            compare(findChild(page, "chartStatus").visible, true)
            compare(findChild(page, "chartStatus").text, "Loading candles")
            tryVerify(() => terminal.candles.length > 0, 20000)
            verify(tradeFixtures.intervals().length > before)
            compare(tradeFixtures.intervals()[tradeFixtures.intervals().length - 1], "4h")
            findChild(page, "timeframes").selection = "1H"
            tryVerify(() => terminal.candles.length > 0, 20000)
        }

        function test_3_aStoppedSourceKeepsTheBook() {
            const page = openPage()
            const source = findChild(page, "bookSource")
            tradeFixtures.setDown(true)
            terminal.loadBook()
            tryCompare(terminal, "bookFailures", 1, 20000)
            compare(source.text, "Live from Hyperliquid")
            terminal.loadBook()
            tryCompare(terminal, "bookFailures", 2, 20000)
            verify(terminal.bookReady)
            compare(terminal.bookState, "ready")
            verify(source.text.startsWith("Not updating. Last update "), source.text)
            tradeFixtures.setDown(false)
            terminal.loadBook()
            tryCompare(terminal, "bookFailures", 0, 20000)
            compare(source.text, "Live from Hyperliquid")
        }

        function test_4_theMenuFindsTslaAndReturnSwitches() {
            const page = openPage()
            terminal.lev = 20
            const picker = findChild(page, "marketPicker")
            mouseClick(picker)
            tryCompare(picker.menuPopup, "opened", true)
            const menu = picker.menuPopup.contentItem.item
            const search = findChild(menu, "marketSearch")
            tryCompare(search, "activeFocus", true)
            compare(search.placeholderText, "Search 6 markets")
            compare(menu.rows.length, 6)
            compare(menu.rows.map(r => r.sym).join(","), "BTC,ETH,SOL,HYPE,TSLA,GOLD")
            verify(menu.rows[3].current)
            keyClick("t"); keyClick("s"); keyClick("l"); keyClick("a")
            compare(menu.rows.length, 1)
            compare(menu.rows[0].sym, "TSLA")
            compare(menu.rows[0].tag, "XYZ")
            keyClick(Qt.Key_Return)
            compare(terminal.coin, "xyz:TSLA")
            compare(terminal.pickOpen, false)
            tryCompare(picker.menuPopup, "visible", false)
            compare(terminal.lev, 10)
            compare(terminal.tpText, "262")
            compare(terminal.venue, "XYZ")
            tryVerify(() => terminal.bookReady, 20000)
            compare(findChild(page, "bookSource").text, "Live from XYZ")
            // Escape closes a menu opened again; a search without a match says so.
            mouseClick(picker)
            tryCompare(picker.menuPopup, "opened", true)
            keyClick("z"); keyClick("z")
            compare(picker.menuPopup.contentItem.item.status, "none")
            keyClick(Qt.Key_Escape)
            tryCompare(terminal, "pickOpen", false)
            terminal.choose("HYPE")
            tryVerify(() => terminal.bookReady, 20000)
        }

        function test_5_theStaleMarkLabelAndTheMoveChip() {
            const page = openPage()
            tradeFixtures.setMode("perps", "fail")
            terminal.refreshPerps()
            terminal.refreshPerps()
            tryVerify(() => terminal.stats[0].label === "Mark, not updating", 20000)
            compare(terminal.stats[0].value, "$40.00")
            tradeFixtures.setMode("perps", "ok")
            const app = tradeFixtures.app
            app.model.route = "trade"
            const chip = findChild(page, "moveChip")
            verify(chip.enabled)
            mouseClick(chip)
            tryCompare(app.model, "route", "home")
        }

        function test_6_aRunningReplyKeepsTheQuestion() {
            const page = openPage()
            tradeFixtures.setBusy(true)
            const field = findChild(page, "askField")
            const send = findChild(page, "askSend")
            mouseClick(field)
            tryCompare(field, "activeFocus", true)
            keyClick("h"); keyClick("i")
            compare(terminal.ask, "hi")
            compare(send.enabled, false)
            compare(findChild(page, "moveChip").enabled, false)
            compare(findChild(page, "planChip").enabled, false)
            keyClick(Qt.Key_Return)
            compare(field.text, "hi")
            compare(terminal.ask, "hi")
            tradeFixtures.setBusy(false)
            tradeFixtures.app.model.route = "trade"
            compare(send.enabled, true)
            mouseClick(send)
            compare(terminal.ask, "")
            compare(tradeFixtures.app.model.route, "home")
        }

        function test_8_theTicket() {
            const page = openPage()
            const ticket = findChild(page, "ticket")
            verify(ticket)
            compare(findChild(findChild(ticket, "leverageRow"), "slider").to, 10)
            compare(findChild(findChild(ticket, "marginRow"), "slider").to, 5000)
            mouseClick(findChild(ticket, "shortButton"))
            compare(terminal.side, "short")
            compare(terminal.tpText, "36.8")
            compare(findChild(ticket, "tpMove").text, "+$120")
            const tp = findChild(ticket, "tpField")
            mouseClick(tp)
            tp.selectAll()
            keyClick("4"); keyClick("5")
            compare(terminal.tpText, "45")
            // The side already chosen keeps the typed take profit.
            mouseClick(findChild(ticket, "shortButton"))
            compare(terminal.tpText, "45")
            mouseClick(findChild(ticket, "longButton"))
            compare(terminal.tpText, "43.2")
            // A limit order shows its price field with the mark as the placeholder.
            terminal.type = "Limit"
            const limit = findChild(ticket, "limitField")
            verify(limit.visible)
            compare(limit.placeholderText, "40.00")
            terminal.type = "Market"
            // Leverage above 10 warns; the typed leverage is held at the market's 10.
            const typed = findChild(findChild(ticket, "leverageRow"), "typedField")
            mouseClick(typed)
            typed.text = "12x"
            keyClick(Qt.Key_Return)
            compare(terminal.lev, 10)
            compare(findChild(ticket, "leverageWarning").visible, false)
        }

        function test_9_aResultShowsUnderTheTicketAndGoes() {
            // The result takes the submit button's place, which shows with an account to trade from.
            tradeFixtures.setWallet(true)
            const page = openPage()
            tryCompare(terminal, "submitFace", "ready", 20000)
            const id = terminal.showDone("Long 0.5 HYPE", "Filled 0.5 at $40", "form")
            const result = findChild(page, "formResult")
            tryCompare(result, "active", true)
            compare(findChild(result.item, "doneTitle").text, "Long 0.5 HYPE")
            compare(findChild(result.item, "doneNote").text, "Filled 0.5 at $40")
            tryCompare(findChild(result.item, "doneCheck"), "opacity", 1, 2000)
            // About 2.85 s later the row asks to go, and the terminal clears it.
            wait(2000)
            compare(terminal.done.id, id)
            tryVerify(() => terminal.done.id === undefined, 3000)
            compare(result.active, false)
            // A result meant for the position panel does not show under the ticket.
            terminal.showDone("Closed HYPE", "", "position")
            compare(result.active, false)
        }

        // The field in each display locale: what it shows, what it speaks, and what typed texts
        // become (value and shown text); the last typing is 2000.
        function test_7_theTypedValueField_data() {
            return [
                {tag: "en_US", locale: "en_US", shown: "1,250", spoken: "$1,250. Editable.",
                 typings: [["$2,000", 2000, "2,000"], ["7.5", 8, "8"], ["99999", 5000, "5,000"],
                           ["abc", 5000, "5,000"], ["12x", 12, "12"], ["12X", 12, "12"], ["2000", 2000, "2,000"]]},
                // A decimal comma, and a grouping dot.
                {tag: "de_DE", locale: "de_DE", shown: "1.250", spoken: "$1.250. Editable.",
                 typings: [["7,5", 8, "8"], ["99999", 5000, "5.000"], ["2000", 2000, "2.000"]]}
            ]
        }
        function test_7_theTypedValueField(data) {
            displayLocale.use(data.locale)
            try {
                const scene = createTemporaryObject(typedScene, root)
                const typed = scene.field
                const input = findChild(typed, "typedField")
                compare(input.text, data.shown)
                compare(typed.Accessible.name, data.spoken)
                mouseClick(typed)
                tryCompare(input, "activeFocus", true)
                compare(input.text, "1250")
                for (const [typedText, value, shown] of data.typings) {
                    input.text = typedText
                    keyClick(Qt.Key_Return)
                    compare(typed.value, value, typedText)
                    compare(input.text, shown, typedText)
                }
                // Return again on the reading form keeps the value (a lone "." would read as 2).
                keyClick(Qt.Key_Return)
                compare(typed.value, 2000)
                // An outside change while focused leaves the typing alone.
                input.text = "33"
                typed.value = 40
                compare(input.text, "33")
            } finally {
                displayLocale.reset()
            }
        }
    }
}
