import QtQuick
import Brisel

// The networks card of the scene's first wallet.
Rectangle {
    id: scene
    property AppRoot app: null
    color: Theme.subtle
    NetworksCard {
        x: 24
        y: 24
        width: scene.width - 48
        app: scene.app
        walletID: scene.app && scene.app.wallets.walletList.count > 0 ? scene.app.wallets.walletList.get(0).walletID : ""
    }
}
