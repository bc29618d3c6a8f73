import QtQuick
import Brisel

// The explorer links over the fixture wallets: all wallets (the first one named), one network, and
// the block of a wallet that is asked for.
Rectangle {
    id: scene
    property AppRoot app: null
    color: Theme.bg
    Column {
        x: 28
        y: 20
        width: parent.width - 56
        spacing: 18
        ExplorerLinks { width: parent.width; app: scene.app }
        ExplorerLinks { width: parent.width; app: scene.app; chainID: "solana-devnet" }
        ExplorerLinks { width: parent.width; app: scene.app; chainID: "polygon" }
    }
}
