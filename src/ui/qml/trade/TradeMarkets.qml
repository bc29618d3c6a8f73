import QtQuick
import Brisel

// The markets area: Perps, Spot and Memes over the chosen screen, and the further markets under
// it. The area starts on Perps each time it is built; a new segment builds its screen afresh.
Item {
    id: area
    property AppRoot app: null
    property ApprovalHost host: null
    property string kind: "perps"

    implicitHeight: column.implicitHeight
    Column {
        id: column
        width: parent.width
        spacing: 0
        Segmented {
            objectName: "marketKinds"
            options: [["perps", "Perps"], ["spot", "Spot"], ["memes", "Memes"]]
            selection: area.kind
            onSelectionChanged: area.kind = selection
        }
        Item { width: 1; height: 16 }
        Loader {
            id: screen
            objectName: "marketScreen"
            width: parent.width
            property string identity: area.kind
            onIdentityChanged: { active = false; active = true }
            sourceComponent: area.kind === "spot" || area.kind === "memes" ? solana : terminal
            opacity: 1
            onLoaded: fade.restart()
            NumberAnimation on opacity { id: fade; from: 0; to: 1; duration: Motion.duration(0.25); running: false }
        }
        TradeExploreMore {
            objectName: "moreMarkets"
            width: parent.width
            label: "markets"
            items: area.app ? area.app.tradePage.moreMarkets : []
            app: area.app
        }
    }
    Component {
        id: terminal
        TradeTerminal { app: area.app; host: area.host }
    }
    Component {
        id: solana
        SolanaSwapScreen {
            objectName: "solanaScreen"
            app: area.app
            memes: area.kind === "memes"
        }
    }
}
