import QtQuick
import Brisel

// The Earn page's Explore and Your deposits pieces over the scene's root: the DeFi list ("defi", with
// `filter` and `chain`; `noFeed` shows it before any feed), the deposits tab ("positions", with
// `accountValue`), the funding-carry list ("carry": `perpsCase` rows, loading or failed, `compact`)
// and the vault explainer ("vault", with `address`).
Rectangle {
    id: scene
    property AppRoot app: null
    property string view: "defi"
    property string filter: "All"
    property string chain: "All"
    property bool noFeed: false
    property var accountValue: null
    property string perpsCase: "rows"
    property bool compact: false
    property string address
    color: Theme.bg

    function perp(coin, funding, vol) { return { coin: coin, px: 10, prev: 10, funding: funding, oi: 1, vol: vol, maxLev: 10 } }
    readonly property var perps: perpsCase !== "rows" ? ({}) : ({
        BTC: perp("BTC", 0.0000125, 2.1e9), ETH: perp("ETH", -0.0000221, 1.4e9), SOL: perp("SOL", 0.0000348, 6.2e8),
        HYPE: perp("HYPE", 0.0000512, 4.1e8), kPEPE: perp("kPEPE", -0.0000411, 9.5e7), DOGE: perp("DOGE", 0.0000094, 2.3e8),
        SUI: perp("SUI", 0.0000163, 1.2e8), ENA: perp("ENA", 0.0000702, 8.8e7), WIF: perp("WIF", 0.0000301, 6.1e7),
        TIA: perp("TIA", -0.00000, 4.4e7), FARTCOIN: perp("FARTCOIN", 0.0009, 1.9e7), "xyz:TSLA": perp("xyz:TSLA", 0.0004, 3e8) })

    Component.onCompleted: if (app) app.yields.refresh(false)

    Loader {
        x: scene.compact ? 16 : 24
        y: 20
        width: scene.width - 2 * x
        sourceComponent: scene.view === "positions" ? positions : scene.view === "carry" ? carry
                       : scene.view === "vault" ? vault : defi
    }
    Component {
        id: defi
        EarnDeFi {
            app: scene.noFeed ? null : scene.app
            Component.onCompleted: { state.filter = scene.filter; state.chain = scene.chain }
        }
    }
    Component {
        id: positions
        EarnPositions {
            app: scene.app
            accountValue: scene.accountValue
        }
    }
    Component {
        id: carry
        EarnArbitrage {
            perps: scene.perps
            perpState: scene.perpsCase === "failed" ? "failed" : "loading"
            compact: scene.compact
        }
    }
    Component {
        id: vault
        EarnReverse {
            text: scene.address
        }
    }
}
