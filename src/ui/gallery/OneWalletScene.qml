import QtQuick
import Brisel

// A wallet's own page and its parts, for the scene's first wallet: the page on a tab (`part`
// "page"), its VESK account card ("vesk"), its spending policy and partner-key cards ("security"),
// the removal dialog ("remove") or the view without a wallet ("nowallet", `online` or not).
Rectangle {
    id: scene
    property AppRoot app: null
    property string part: "page"
    property string tab: "tokens"
    property bool wide: true
    property bool online: true
    readonly property string walletID: app && app.wallets.walletList.count > 0 ? app.wallets.walletList.get(0).walletID : ""
    color: Theme.subtle

    Loader {
        x: 24
        y: 24
        width: scene.width - 48
        active: scene.part === "page" && scene.walletID.length > 0
        sourceComponent: OneWalletView {
            objectName: "oneWalletView"
            width: scene.width - 48
            app: scene.app
            walletID: scene.walletID
            wide: scene.wide
            Component.onCompleted: walletState.tab = scene.tab
        }
    }
    Loader {
        x: 24
        y: 24
        width: scene.width - 48
        active: scene.part === "vesk"
        sourceComponent: VeskAccountCard { objectName: "veskCard"; width: scene.width - 48; app: scene.app; walletID: scene.walletID }
    }
    Loader {
        x: 24
        y: 24
        width: scene.width - 48
        active: scene.part === "security"
        sourceComponent: Column {
            width: scene.width - 48
            spacing: 14
            SpendPolicyCard { width: parent.width; app: scene.app }
            IntentsKeyCard { objectName: "partnerKey"; width: parent.width; app: scene.app }
        }
    }
    Loader {
        anchors.centerIn: parent
        active: scene.part === "remove"
        sourceComponent: RemoveWalletDialog { app: scene.app; walletID: scene.walletID }
    }
    Loader {
        x: 24
        y: 24
        width: scene.width - 48
        active: scene.part === "nowallet"
        sourceComponent: NoWalletView {
            width: scene.width - 48
            online: scene.online
            logos: ["ethereum", "base", "bnb", "monad", "arbitrum", "polygon", "robinhood", "solana", "vesk"]
        }
    }
}
