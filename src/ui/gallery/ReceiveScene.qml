import QtQuick
import Brisel

// The receive sheet over the scene's wallets, on the network it names.
Rectangle {
    id: scene
    property AppRoot app: null
    property string chain: "base"
    property string wallet: ""
    color: Theme.subtle
    ReceiveSheet {
        id: sheet
        x: 24
        y: 24
        app: scene.app
        title: "Deposit"
        walletID: scene.wallet
        Component.onCompleted: sheet.receive.chainID = scene.chain
    }
}
