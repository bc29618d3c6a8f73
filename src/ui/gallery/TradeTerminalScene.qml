import QtQuick
import Brisel

// The perp terminal's views with plain values: the whole terminal ("terminal", wide from 760 points,
// else narrow), the chart ("chart": `chartState` loading, failed or ready with lines), the book
// ("book": `bookCase` loading, failed, live or stale, on `panel` book or trades, `noTrades`), the
// header ("header"), the market menu ("menu": `menuCase` featured, search, none, loading or failed)
// the assistant bar ("bar": `rangeOn`, `disabled`), a result row ("done", with `note`), a Solana
// token's audit labels ("tags"), the order ticket over its submit button ("ticket": `ticketCase`
// market, limit, notice or warning) and the submission block alone ("submit": `face`, `noteCase`
// held, some or none for the deposit note, `placing`, `orderError`), a position card ("card":
// `cardCase` long, short, bare or busy), order rows ("rows") and the terminal's position panel
// ("panel", with its error line).
Rectangle {
    id: scene
    property AppRoot app: null
    property string view: "terminal"
    property string chartState: "ready"
    property string bookCase: "live"
    property string panel: "book"
    property bool noTrades: false
    property string menuCase: "featured"
    property bool rangeOn: true
    property bool disabled: false
    property string note
    property string ticketCase: "market"
    property string face: "ready"
    property string noteCase: "none"
    property bool placing: false
    property string orderError
    property string cardCase: "long"
    color: Theme.bg

    readonly property var closeOptions: [{ fraction: 0.25, text: "25%", kind: "plain", label: "Close 25 percent" },
                                         { fraction: 0.5, text: "50%", kind: "plain", label: "Close 50 percent" },
                                         { fraction: 1, text: "100%", kind: "primary", label: "Close all of it" }]
    readonly property var longCard: ({
        coin: "HYPE", logoKey: "HYPE", side: "Long 5x", sideTone: "green", mode: "HYPE, cross margin",
        pnl: "+$62.40", pnlTone: "green", ret: "+15.6% of margin", retTone: "green",
        stats: [{ label: "Size", value: "50 HYPE", tone: "text" }, { label: "Value", value: "$2,006.00", tone: "text" },
                { label: "Entry", value: "$38.87", tone: "text" }, { label: "Mark", value: "$40.12", tone: "text" },
                { label: "Liquidation", value: "$31.40", tone: "text" }, { label: "Margin used", value: "$401.20", tone: "text" }],
        protections: [{ oid: 11, kind: "Take profit", dotTone: "green", price: "$43.20", size: "" },
                      { oid: 12, kind: "Stop loss", dotTone: "red", price: "$38.00", size: "" }] })
    readonly property var shortCard: ({
        coin: "xyz:TSLA", logoKey: "", side: "Short 3x", sideTone: "red", mode: "TSLA, isolated margin",
        pnl: "−$87.10", pnlTone: "red", ret: "−34.84% of margin", retTone: "red",
        stats: [{ label: "Size", value: "3 TSLA", tone: "text" }, { label: "Value", value: "$750.00", tone: "text" },
                { label: "Entry", value: "$221.00", tone: "text" }, { label: "Mark", value: "$250.00", tone: "text" },
                { label: "Liquidation", value: "None", tone: "muted" }, { label: "Margin used", value: "$250.00", tone: "text" }],
        protections: [{ oid: 21, kind: "Stop loss", dotTone: "red", price: "$262.00", size: "1 TSLA" }] })
    readonly property var orderRows: [{ oid: 31, coin: "BTC", logoKey: "BTC", title: "Stop loss BTC", detail: "Triggers at $58,500, whole position" },
                                      { oid: 32, coin: "BTC", logoKey: "BTC", title: "Sell 0.5 BTC", detail: "Limit $66,000, reduce only" },
                                      { oid: 33, coin: "BTC", logoKey: "BTC", title: "Buy 0.25 BTC", detail: "Limit $60,000" }]

    readonly property var candles: {
        const out = []
        let price = 40
        for (let i = 0; i < 60; ++i) {
            const open = price
            const close = open + Math.sin(i * 0.41) * 0.5 + Math.cos(i * 0.13) * 0.3
            out.push({ o: open, h: Math.max(open, close) + 0.2 + (i % 4) * 0.05, l: Math.min(open, close) - 0.2 - (i % 3) * 0.05, c: close })
            price = close
        }
        return out
    }
    readonly property var levels: [{ value: 43.2, label: "TP 43.20", color: Theme.green },
                                   { value: 40.12, label: "Mark 40.12", color: Theme.text },
                                   { value: 38, label: "SL 38.00", color: Theme.red }]
                                  .concat(rangeOn ? [{ value: 38.9, label: "Range low 38.90", color: TradeColor.support },
                                                     { value: 41.6, label: "Range high 41.60", color: TradeColor.resistance }] : [])
    readonly property var asks: [["40.1960", "1,204"], ["40.1840", "860"], ["40.1720", "412.5"], ["40.1600", "96.2"],
                                 ["40.1480", "301"], ["40.1360", "55.1"], ["40.1240", "18.4"]]
                                .map((r, i) => ({ price: r[0], size: r[1], fraction: [1, 0.71, 0.34, 0.08, 0.25, 0.05, 0.02][i] }))
    readonly property var bids: [["40.1120", "22.6"], ["40.1000", "140"], ["40.0880", "77.3"], ["40.0760", "510"],
                                 ["40.0640", "388"], ["40.0520", "902"], ["40.0400", "1,150"]]
                                .map((r, i) => ({ price: r[0], size: r[1], fraction: [0.02, 0.12, 0.06, 0.42, 0.32, 0.75, 0.95][i] }))
    readonly property var trades: noTrades ? [] : Array.from({ length: 14 }, (_, i) => ({
        price: (40.12 + (i % 5) * 0.012 - (i % 3) * 0.008).toFixed(4), size: ["0.52", "12.4", "3", "140", "0.9"][i % 5],
        time: "14:05:" + String(59 - i * 3).padStart(2, "0"), buy: i % 3 !== 1 }))
    readonly property var stats: [{ label: "Mark", value: "$40.12", tone: "text" }, { label: "24h", value: "+5.58%", tone: "green" },
                                  { label: "Volume", value: "$520M", tone: "text" }, { label: "Open interest", value: "$1.4B", tone: "text" },
                                  { label: "Funding / h", value: "0.0013%", tone: "green" }, { label: "Venue", value: "Hyperliquid", tone: "text" }]
    readonly property var featured: [["BTC", "", "$64,000", "-1.54%", "red", "-0.002%"], ["ETH", "", "$3,000.0", "0%", "green", "0%"],
                                     ["SOL", "", "$150.00", "+7.14%", "green", "0.001%"], ["HYPE", "", "$40.12", "+5.58%", "green", "0.0013%"],
                                     ["TSLA", "XYZ", "$250.00", "+4.17%", "green", "0.001%"], ["GOLD", "XYZ", "$2,400.0", "+0.42%", "green", "0.0005%"]]
                                    .map(r => ({ coin: r[1] ? "xyz:" + r[0] : r[0], sym: r[0], tag: r[1], logoKey: r[0], price: r[2],
                                                 change: r[3], changeTone: r[4], funding: r[5], current: r[0] === "HYPE" }))
    readonly property var menuRows: menuCase === "featured" ? featured : menuCase === "search" ? featured.filter(r => r.sym.indexOf("S") >= 0) : []
    readonly property string menuState: menuCase === "none" ? "none" : menuCase === "loading" ? "loading" : menuCase === "failed" ? "failed" : ""

    Component {
        id: chartPanel
        TradeChartPanel {
            identity: "HYPE1H"
            candles: scene.chartState === "ready" ? scene.candles : []
            levels: scene.levels
            padTo: [43.2, 38]
            span: "2 days"
            chartState: scene.chartState
        }
    }
    Component {
        id: bookPanel
        TradeBookPanel {
            panel: scene.panel
            ready: scene.bookCase === "live" || scene.bookCase === "stale"
            bookState: scene.bookCase === "failed" ? "failed" : scene.bookCase === "loading" ? "loading" : "ready"
            source: scene.bookCase === "stale" ? "Not updating. Last update 2 minutes ago" : "Live from Hyperliquid"
            sym: "HYPE"
            asks: scene.asks
            bids: scene.bids
            mark: "40.12"
            spread: "spread 0.030%"
            trades: scene.trades
        }
    }
    Component {
        id: header
        TradeMarketHeader {
            wide: scene.width >= 760 + 40
            sym: "HYPE"
            logoKnown: true
            stats: scene.stats
        }
    }
    Component {
        id: bar
        TradeAssistantBar {
            rangeOn: scene.rangeOn
            hasCandles: !scene.disabled
            known: !scene.disabled
            busy: scene.disabled
        }
    }
    Component {
        id: ask
        TradeAskField { sym: "HYPE"; text: "What's the funding trend?"; askable: true }
    }
    Component {
        id: terminal
        Column {
            Loader { width: parent.width; sourceComponent: header }
            Loader { width: parent.width; sourceComponent: bar }
            Loader {
                width: parent.width
                sourceComponent: parent.width >= 760 ? wide : narrow
            }
            Component {
                id: wide
                Row {
                    topPadding: 6
                    spacing: 28
                    Column {
                        width: parent.width - 300 - 28
                        spacing: 22
                        Loader { width: parent.width; sourceComponent: chartPanel }
                        Loader { width: parent.width; sourceComponent: bookPanel }
                    }
                    Loader { width: 300; sourceComponent: ask }
                }
            }
            Component {
                id: narrow
                Column {
                    topPadding: 6
                    spacing: 22
                    Loader { width: parent.width; sourceComponent: chartPanel }
                    Loader { width: parent.width; sourceComponent: ask }
                    Loader { width: parent.width; sourceComponent: bookPanel }
                }
            }
        }
    }
    Component {
        id: menu
        Rectangle {
            width: 380
            height: content.implicitHeight
            radius: 12
            border.width: 1
            border.color: Theme.border
            TradeMarketMenu {
                id: content
                rows: scene.menuRows
                status: scene.menuState
                placeholder: scene.menuCase === "loading" || scene.menuCase === "failed" ? "Search markets" : "Search 230 markets"
                query: scene.menuCase === "search" ? "s" : scene.menuCase === "none" ? "dogwifhat" : ""
            }
        }
    }

    Component {
        id: done
        PerpDoneView {
            done: ({ id: "A", title: "Long 0.0075 BTC", note: scene.note })
            reduceMotion: true
        }
    }

    Component {
        id: ticket
        Column {
            spacing: 14
            readonly property bool limit: scene.ticketCase === "limit"
            readonly property bool small: scene.ticketCase === "notice"
            readonly property bool high: scene.ticketCase === "warning"
            TradeTicket {
                width: parent.width
                type: parent.limit ? "Limit" : "Market"
                side: "long"
                limitText: parent.limit ? "39.5" : ""
                limitPlaceholder: "40.12"
                margin: parent.small ? 5 : 500
                marginTop: 1000
                lev: parent.small ? 1 : parent.high ? 20 : 3
                levCap: parent.high ? 40 : 10
                notice: parent.small ? "Hyperliquid\'s smallest order is $10. With $5 of margin that needs 2x." : ""
                warning: parent.high ? "A 3.8% move against you liquidates you. 5x or less is safer." : ""
                tpText: parent.high ? "66560" : "43.2"
                slText: parent.high ? "62720" : "38"
                sizeText: parent.small ? "$5" : parent.high ? "$10,000" : "$1,500"
                tpMove: parent.small ? "+$0" : parent.high ? "+$400" : "+$115"
                slMove: parent.small ? "−$0" : parent.high ? "−$200" : "−$79"
                liqText: parent.high ? "$61,120" : "$27.42"
            }
            TradeSubmit {
                width: parent.width
                face: "ready"
                title: parent.high ? "Long BTC" : "Long HYPE"
                canSubmit: !parent.small
                balanceLine: "$1,000.00 available on Hyperliquid"
                accountLoaded: true
            }
        }
    }
    Component {
        id: submit
        TradeSubmit {
            face: scene.face
            title: "Long HYPE"
            side: "long"
            placing: scene.placing
            canSubmit: !scene.placing
            depositNote: scene.noteCase === "held"
                         ? "You have $120.00 on Hyperliquid, $20.00 of it free; the rest is backing your open position. Close it to trade with the full balance, or deposit more."
                         : scene.noteCase === "some"
                           ? "You have $20.00 on Hyperliquid. Move more from any network, or add it with a QR code."
                           : "Move USDC or any coin you hold on any network, or add some with a QR code. It lands in about a minute."
            balanceLine: "$1,000.00 available on Hyperliquid"
            accountLoaded: true
            orderError: scene.orderError
            done: ({ id: "A", title: "Long HYPE 20 placed", note: "Your position updates below" })
            reduceMotion: true
        }
    }

    Component {
        id: card
        PerpPositionCard {
            position: scene.cardCase === "short" ? scene.shortCard
                    : scene.cardCase === "bare" ? Object.assign({}, scene.longCard, { protections: [] }) : scene.longCard
            closeOptions: scene.closeOptions
            closing: scene.cardCase === "busy" ? 0.5 : null
            cancelling: scene.cardCase === "busy" ? [12] : []
        }
    }
    Component {
        id: rows
        Column {
            Repeater {
                model: scene.orderRows
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    Rectangle { visible: index > 0; width: parent.width; height: 1; color: Theme.border }
                    PerpOrderRow {
                        width: parent.width
                        order: modelData
                        showLogo: index < 2
                        cancelling: modelData.oid === 33
                    }
                }
            }
        }
    }
    Component {
        id: panel
        TradePositionPanel {
            header: "Your HYPE position"
            position: scene.longCard
            orders: [{ oid: 41, coin: "HYPE", logoKey: "HYPE", title: "Buy 10 HYPE", detail: "Limit $37.50" }]
            closeOptions: scene.closeOptions
            error: "50% is about $7.20, and Hyperliquid's smallest order is $10. Close more of it."
        }
    }

    Component {
        id: tags
        Flow {
            spacing: 4
            SpotTag { text: "Unverified"; serious: true }
            SpotTag { text: "Freeze on"; serious: true }
            SpotTag { text: "Freeze on" }
            SpotTag { text: "Mint on" }
            SpotTag { text: "Low liquidity" }
            SpotTag { text: "Top holders 51%" }
            SpotTag { text: "New" }
        }
    }

    Loader {
        x: 20
        y: 20
        width: scene.width - 40
        sourceComponent: scene.view === "terminal" ? terminal : scene.view === "chart" ? chartPanel
                       : scene.view === "book" ? bookPanel : scene.view === "header" ? header
                       : scene.view === "menu" ? menu : scene.view === "bar" ? bar
                       : scene.view === "done" ? done : scene.view === "tags" ? tags
                       : scene.view === "ticket" ? ticket : scene.view === "submit" ? submit
                       : scene.view === "card" ? card : scene.view === "rows" ? rows
                       : scene.view === "panel" ? panel : null
    }
}
