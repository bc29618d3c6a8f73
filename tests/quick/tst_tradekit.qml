import QtQuick
import QtTest
import Brisel

// The trade kit's controls: the colours each small button kind shows in each state, a chip that is
// on, the segmented picker's selection, the sheet close on Escape and the status row's Retry.
Item {
    id: root
    width: 600
    height: 400

    TestCase {
        id: test
        name: "TradeKit"
        when: windowShown

        function tinted(colour, alpha) { return Qt.rgba(colour.r, colour.g, colour.b, alpha) }
        function same(a, b) { return Qt.colorEqual(a, b) }

        Component {
            id: buttonScene
            Item {
                width: 600
                height: 400
                property alias button: button
                property alias box: box
                Item {
                    id: box
                    x: 40; y: 40
                    width: button.implicitWidth; height: button.implicitHeight
                    TradeSmallButton { id: button; text: "Deposit" }
                }
            }
        }

        function test_smallButtonColours_data() {
            const red = Theme.red
            return [
                { tag: "plain", kind: "plain", fill: Theme.bg, label: Theme.text, border: Theme.border,
                  hovered: Theme.hover, pressed: Theme.hover },
                { tag: "tint", kind: "tint", fill: Theme.bg, label: red, border: Theme.border,
                  hovered: Theme.hover, pressed: Theme.hover },
                { tag: "primary", kind: "primary", fill: Theme.text, label: Qt.color("white"), border: Qt.color("transparent"),
                  hovered: Theme.text, pressed: tinted(Theme.text, 0.82) },
                { tag: "brand", kind: "brand", fill: Theme.accent, label: Qt.color("white"), border: Qt.color("transparent"),
                  hovered: Theme.accent, pressed: tinted(Theme.accent, 0.85) },
            ]
        }
        function test_smallButtonColours(data) {
            const s = createTemporaryObject(buttonScene, root)
            const b = s.button
            b.kind = data.kind
            b.tint = Theme.red
            mouseMove(s, 590, 390)
            tryCompare(b, "hovering", false)
            verify(same(b.fill, data.fill), "idle fill")
            verify(same(b.labelColor, data.label), "label")
            verify(same(b.borderColor, data.border), "border")
            mouseMove(b, 5, 5)
            tryCompare(b, "hovering", true)
            verify(same(b.fill, data.hovered), "hovered fill " + b.fill)
            mousePress(b)
            verify(same(b.fill, data.pressed), "pressed fill " + b.fill)
            verify(same(b.labelColor, data.label), "pressed label")
            tryCompare(b, "scale", 0.97)
            mouseRelease(b)
            tryCompare(b, "scale", 1)

            // Disabled: the disabled colours and no outline, whatever the pointer does.
            s.box.enabled = false
            mouseMove(s, 590, 390)
            verify(same(b.fill, Theme.disabledFill), "disabled fill")
            verify(same(b.labelColor, Theme.disabledText), "disabled label")
            verify(same(b.borderColor, Qt.color("transparent")), "disabled border")
            mouseMove(b, 5, 5)
            verify(same(b.fill, Theme.disabledFill), "disabled, hovered fill")
            mousePress(b)
            verify(same(b.fill, Theme.disabledFill), "disabled, pressed fill")
            mouseRelease(b)
        }

        Component {
            id: chipScene
            Item {
                width: 600
                height: 400
                property alias chip: chip
                property int taps: 0
                TradeChip { id: chip; x: 40; y: 40; text: "Long"; on: true; onClicked: parent.taps += 1 }
            }
        }

        function test_aChipThatIsOnKeepsItsLook() {
            const s = createTemporaryObject(chipScene, root)
            const c = s.chip
            const check = function (state) {
                verify(same(c.fill, Theme.text), state + " fill")
                verify(same(c.labelColor, Qt.color("white")), state + " label")
                verify(same(c.borderColor, Theme.text), state + " border")
            }
            mouseMove(s, 590, 390)
            check("idle")
            mouseMove(c, 5, 5)
            tryCompare(c, "hovering", true)
            check("hovered")
            mousePress(c)
            check("pressed")
            tryCompare(c, "scale", 0.97)
            mouseRelease(c)
            compare(s.taps, 1)
            compare(c.on, true)  // the chip keeps no selection of its own
            c.on = false
            verify(same(c.fill, Theme.hover), "off and hovered")
            verify(same(c.labelColor, Theme.text), "off and hovered label")
            mouseMove(s, 590, 390)
            tryCompare(c, "hovering", false)
            verify(same(c.fill, Theme.bg), "off")
            verify(same(c.labelColor, Theme.muted), "off label")
        }

        Component {
            id: segmentedScene
            Item {
                width: 600
                height: 400
                property alias picker: picker
                property string side: "Market"
                property int writes: 0
                TradeWideSegmented {
                    id: picker
                    x: 20; y: 20; width: 304
                    options: ["Long", "Short", "Close"]
                    selection: parent.side
                    onChosen: option => { parent.writes += 1; parent.side = option }
                }
            }
        }

        Component {
            id: txScene
            TradeTx {
                width: 320
                lines: [["Size", "$500"], ["Side", "Long", Theme.green],
                        ["At TP / SL", [["+$120", Theme.green, "tp"], [" / ", Theme.text], ["−$80", Theme.red, "sl"]]]]
            }
        }

        function test_theSummaryBoxDrawsTextsAndColouredRuns() {
            const box = createTemporaryObject(txScene, root)
            verify(same(box.color, Theme.subtle))
            compare(box.radius, 12)
            compare(box.border.width, 1)
            const values = []
            const lines = []
            const column = box.children[0]
            for (let i = 0; i < column.children.length; ++i)
                if (column.children[i].objectName === "txLine") lines.push(column.children[i])
            compare(lines.length, 3)
            for (const line of lines) values.push(findChild(line, "txValue").text)
            compare(values, ["$500", "Long", "+$120 / −$80"])
            verify(same(findChild(lines[1], "txRun").color, Theme.green))
            verify(same(findChild(box, "tp").color, Theme.green))
            verify(same(findChild(box, "sl").color, Theme.red))
            // Each value sits at the right edge, the label at the left.
            const value = findChild(lines[0], "txValue")
            compare(value.x + value.width, lines[0].width)
            box.lines = []
            tryCompare(box, "height", 12)  // only the padded box, once the column lays out again
        }

        // The ticket's summary is the kit's box: its size, its two coloured moves, its liquidation.
        function test_theTicketSummaryIsTheKitsBox() {
            const summary = createTemporaryObject(ticketSummary, root)
            verify(findChild(summary, "txLine") !== null)
            compare(findChild(summary, "tpMove").text, "+$115")
            verify(same(findChild(summary, "tpMove").color, Theme.green))
            compare(findChild(summary, "slMove").text, "−$79")
            verify(same(findChild(summary, "slMove").color, Theme.red))
        }
        Component {
            id: ticketSummary
            TradeTicketSummary { width: 320; size: "$500"; tp: "+$115"; sl: "−$79"; liquidation: "$31.2" }
        }

        function test_theSegmentedControlWritesOnlyOnATap() {
            const s = createTemporaryObject(segmentedScene, root)
            const p = s.picker
            const pill = findChild(p, "pill")
            compare(p.selectedIndex, -1)
            verify(!pill.visible, "no pill for a selection that matches no option")
            compare(s.writes, 0)
            s.side = "Short"
            compare(s.writes, 0)
            verify(pill.visible)
            compare(p.segmentWidth, 98)
            tryCompare(pill, "x", 3 + 100)
            // A tap on the first segment asks for it once.
            mouseClick(p, 20, 18)
            compare(s.writes, 1)
            compare(s.side, "Long")
            compare(p.selection, "Long")
            tryCompare(pill, "x", 3)
            mouseClick(p, 250, 18)
            compare(s.writes, 2)
            compare(s.side, "Close")
        }

        Component {
            id: closeScene
            Item {
                width: 600
                height: 400
                property alias close: close
                property int closed: 0
                TradeSheetClose { id: close; x: 10; y: 10; onClicked: parent.closed += 1 }
            }
        }

        function test_escapeRunsTheSheetClose() {
            const s = createTemporaryObject(closeScene, root)
            compare(s.close.width, 28)
            keyClick(Qt.Key_Escape)
            compare(s.closed, 1)
            mouseClick(s.close)
            compare(s.closed, 2)
            s.close.visible = false
            keyClick(Qt.Key_Escape)
            compare(s.closed, 2)
        }

        Component {
            id: flowScene
            Item {
                width: 600
                height: 400
                property alias flow: flow
                property alias wide: wide
                TradeFlow {
                    id: flow
                    width: 100
                    spacing: 8
                    lineSpacing: 6
                    Rectangle { implicitWidth: 40; implicitHeight: 20 }
                    Rectangle { implicitWidth: 52; implicitHeight: 30 }
                    Rectangle { implicitWidth: 30; implicitHeight: 10 }
                    Text { id: wide; text: "A caption far wider than the flow it sits in"; wrapMode: Text.Wrap }
                }
            }
        }

        function test_theFlowWrapsItsChildren() {
            const s = createTemporaryObject(flowScene, root)
            const kids = s.flow.children
            tryCompare(kids[1], "x", 48)
            compare(kids[1].y, 0)          // ends exactly at the flow's width: stays on the row
            compare(kids[2].x, 0)
            compare(kids[2].y, 36)         // below the taller item, 6 lower
            compare(s.wide.x, 0)
            compare(s.wide.y, 52)          // alone on its row, at the flow's width
            compare(s.wide.width, 100)
            verify(s.wide.lineCount > 1)
            compare(s.flow.implicitHeight, 52 + s.wide.implicitHeight)
        }

        Component {
            id: emptyScene
            Item {
                width: 600
                height: 400
                property alias plain: plain
                property alias withButton: withButton
                property int taps: 0
                TradeEmpty { id: plain; width: 500; icon: "wallet.bifold"; title: "No wallet yet"; note: "Create a wallet." }
                TradeEmpty {
                    id: withButton
                    y: 200; width: 500
                    icon: "wallet.bifold"; title: "No wallet yet"; note: "Create a wallet."
                    actionTitle: "Create a wallet"
                    onActivated: parent.taps += 1
                }
            }
        }

        function test_theEmptyBlockShowsItsButtonOnlyWithAnAction() {
            const s = createTemporaryObject(emptyScene, root)
            const none = findChild(s.plain, "emptyAction")
            verify(!none.visible)
            const button = findChild(s.withButton, "emptyAction")
            verify(button.visible)
            compare(s.withButton.implicitHeight - s.plain.implicitHeight, 8 + 6 + 28)
            mouseClick(button)
            compare(s.taps, 1)
        }

        Component {
            id: chartScene
            TradeCandleChart {
                width: 458
                height: 200
                candles: [[100, 103, 99, 101], [101, 103, 100, 102.34]]
                rangeLabel: "4 hours"
            }
        }

        // The price follows the display locale; the percent never does.
        function test_theChartIsNamedAndSpeaksItsMove_data() {
            return [
                {tag: "en_US", locale: "en_US", spoken: "102.34, up 2.3 percent over 4 hours",
                 single: "101.00, up 1.0 percent over 4 hours"},
                {tag: "de_DE", locale: "de_DE", spoken: "102,34, up 2.3 percent over 4 hours",
                 single: "101,00, up 1.0 percent over 4 hours"}
            ]
        }
        function test_theChartIsNamedAndSpeaksItsMove(data) {
            displayLocale.use(data.locale)
            try {
                const chart = createTemporaryObject(chartScene, root)
                compare(chart.Accessible.name, "Price chart")
                compare(chart.Accessible.description, data.spoken)
                chart.candles = [{ o: 100, h: 101, l: 99, c: 101 }]
                compare(chart.spoken, data.single)
                chart.candles = [[0, 1, 0, 1]]
                compare(chart.Accessible.description, "")
                chart.candles = []
                compare(chart.spoken, "")
            } finally {
                displayLocale.reset()
            }
        }

        Component {
            id: statusScene
            Item {
                width: 600
                height: 400
                property alias status: status
                property int retries: 0
                MarketStatus {
                    id: status
                    width: 500
                    kind: "failed"
                    text: "Couldn't load candles."
                    retryable: true
                    onRetry: parent.retries += 1
                }
            }
        }

        function test_retryRunsItsActionOnce() {
            const s = createTemporaryObject(statusScene, root)
            const button = findChild(s.status, "retryButton")
            verify(button.visible)
            mouseClick(button)
            compare(s.retries, 1)
            s.status.kind = "loading"
            verify(!button.visible, "a loading row shows no button")
            s.status.kind = "empty"
            verify(!button.visible, "an empty row shows no button")
            s.status.kind = "failed"
            s.status.retryable = false
            verify(!button.visible, "a failed row without retry shows no button")
            compare(s.retries, 1)
        }

        // A sentence longer than the row (a refused setting's) wraps inside it, the button still in
        // the row; a short one keeps one line and its own width.
        function test_longTextWrapsWithinTheRow() {
            const s = createTemporaryObject(statusScene, root)
            const text = findChild(s.status, "statusText")
            const button = findChild(s.status, "retryButton")
            const oneLine = text.height
            s.status.text = "Couldn't reach Base, so deposits there aren't shown. The setting brisel.rpc.base "
                + "isn't an http or https address. Correct it in the settings file and start Brisel again."
            verify(text.lineCount > 1, "the long sentence wraps")
            verify(text.height > oneLine)
            verify(s.status.height >= text.height)
            const right = button.mapToItem(s.status, button.width, 0).x
            verify(right <= s.status.width, "Retry ends at " + right + " in a row of " + s.status.width)
            s.status.text = "Couldn't load candles."
            compare(text.lineCount, 1)
            compare(text.width, text.implicitWidth)
        }
    }
}
