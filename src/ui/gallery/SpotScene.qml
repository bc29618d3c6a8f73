import QtQuick
import Brisel

// The spot screens' pieces with plain values: the token list ("list") as `listCase` says (loading,
// failed, ready with the holdings strip and the footnote, search-loading, search-none, search-failed
// with rows, search-failed-empty, search-ready), in the memes wording when `memes`; the trading
// panel's prompt ("pick"); and the whole screen over the app root ("screen", from the cached
// verified list), whose width picks the layout; the buy panel ("panel"), the position card ("card")
// and a finished trade's result ("done") from the values the scene is given.
Rectangle {
    id: scene
    property AppRoot app: null
    property string view: "list"
    property string listCase: "ready"
    property bool memes: false
    property var selected: ({})
    property var panel: ({})
    property var card: ({})
    property var done: ({})
    property bool quoting: false
    property bool payUSDC: true
    property string amtText: ""
    // The Solana tokens section ("holdings") and one holding's sheet ("holdingSheet").
    property var head: ({})
    property var priced: []
    property var unpriced: []
    property bool showUnpriced: false
    property string toggleText: ""
    property string sourceNote: ""
    property var figures: ({})
    property bool toUSDC: true
    color: Theme.bg

    readonly property var sampleRows: [
        { id: "JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", "symbol": "JUP", line: "Jupiter, $48.2M liquidity", icon: "",
          logoKey: "JUP", price: "$0.9012", change: "+2.4%", up: true, tags: [], selected: true },
        { id: "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263", "symbol": "BONK", line: "Bonk, $12.1M liquidity", icon: "",
          logoKey: "", price: "$0.00002120", change: "-2.3%", up: false, tags: [], selected: false },
        { id: "Bonx111111111111111111111111111111111111111", "symbol": "BONX", line: "Bonx, $92K liquidity", icon: "",
          logoKey: "", price: "$0.0412", change: "+18.0%", up: true,
          tags: [{ text: "Unverified", serious: false }, { text: "Freeze on", serious: true }, { text: "Top holders 51%", serious: false }],
          selected: false }
    ]
    readonly property var sampleChips: [
        { id: "JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", "symbol": "JUP", icon: "", logoKey: "JUP", value: "$18", label: "JUP, $18", selected: true },
        { id: "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263", "symbol": "BONK", icon: "", logoKey: "", value: "$12.50", label: "BONK, $12.50", selected: false },
        { id: "Ray1", "symbol": "RAY", icon: "", logoKey: "", value: "$151", label: "RAY, $151", selected: false }
    ]
    readonly property var cases: ({
        "loading": { search: "", lead: { kind: "loading", text: "Loading Solana tokens from Jupiter", retry: "list" }, rows: [], chips: [], footnote: "" },
        "failed": { search: "", lead: { kind: "failed", text: "Couldn't reach Jupiter", retry: "list" }, rows: [], chips: [], footnote: "" },
        "ready": { search: "", lead: ({}), rows: sampleRows.slice(0, 2), chips: sampleChips,
                   footnote: "Jupiter's verified list, " + (memes ? "meme coins" : "the liquid coins") + ", by 24h volume. Prices from Jupiter, updated 5 minutes ago. Couldn't refresh just now." },
        "search-loading": { search: "bonx", lead: { kind: "loading", text: "Searching every Solana token on Jupiter", retry: "" }, rows: [], chips: [],
                            footnote: "Verified tokens first, then the rest of Jupiter's search. Unverified ones are marked, with what their audit says. Prices from Jupiter, updated 5 minutes ago." },
        "search-none": { search: "zzzz", lead: { kind: "empty", text: "No Solana token matches", retry: "" }, rows: [], chips: [],
                         footnote: "Verified tokens first, then the rest of Jupiter's search. Unverified ones are marked, with what their audit says. Prices from Jupiter, saved earlier." },
        "search-failed": { search: "bon", lead: ({}), rows: sampleRows.slice(1, 2), chips: [],
                           trail: { kind: "failed", text: "Only verified tokens shown. Couldn't search the rest just now.", retry: "search" },
                           footnote: "Verified tokens first, then the rest of Jupiter's search. Unverified ones are marked, with what their audit says. Prices from Jupiter, updated 5 minutes ago." },
        "search-failed-empty": { search: "zzzz", lead: { kind: "failed", text: "Couldn't search Jupiter just now", retry: "search" }, rows: [], chips: [],
                                 footnote: "Verified tokens first, then the rest of Jupiter's search. Unverified ones are marked, with what their audit says. Prices from Jupiter, updated 5 minutes ago." },
        "search-ready": { search: "bon", lead: ({}), rows: sampleRows.slice(1, 3), chips: [],
                          footnote: "Verified tokens first, then the rest of Jupiter's search. Unverified ones are marked, with what their audit says. Prices from Jupiter, updated 5 minutes ago." }
    })
    readonly property var shown: cases[listCase]

    SpotTokenList {
        visible: scene.view === "list"
        x: 20
        y: 20
        width: scene.width - 40
        placeholder: scene.memes ? "Search any Solana meme, or paste a mint" : "Search any Solana token, or paste a mint"
        search: scene.shown.search
        chips: scene.shown.chips
        lead: scene.shown.lead
        rows: scene.shown.rows
        trail: scene.shown.trail || ({})
        footnote: scene.shown.footnote
    }
    SpotSwapBox {
        visible: scene.view === "pick"
        x: 20
        y: 20
        width: 320
    }
    SpotSwapBox {
        visible: scene.view === "panel"
        x: 20
        y: 20
        width: scene.width - 40
        selected: scene.selected
        panel: scene.panel
        card: scene.card
        quoting: scene.quoting
        payUSDC: scene.payUSDC
        amtText: scene.amtText
    }
    SpotPositionCard {
        visible: scene.view === "card"
        x: 20
        y: 20
        width: scene.width - 40
        card: scene.card
    }
    Loader {
        active: scene.view === "done"
        x: 20
        y: 20
        width: scene.width - 40
        sourceComponent: SpotDoneView { done: scene.done; reduceMotion: true }
    }
    Loader {
        active: scene.view === "screen"
        x: 20
        y: 20
        width: scene.width - 40
        sourceComponent: SolanaSwapScreen { app: scene.app; memes: scene.memes }
    }
    SpotHoldingsList {
        visible: scene.view === "holdings"
        x: 20
        y: 20
        width: scene.width - 40
        head: scene.head
        priced: scene.priced
        unpriced: scene.unpriced
        showUnpriced: scene.showUnpriced
        toggleText: scene.toggleText
        sourceNote: scene.sourceNote
        reduceMotion: true
    }
    Loader {
        active: scene.view === "holdingSheet"
        x: 20
        y: 20
        sourceComponent: SpotHoldingSheet { figures: scene.figures; toUSDC: scene.toUSDC }
    }
}
