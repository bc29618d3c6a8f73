import QtQuick
import Brisel

// The wallet's lifecycle sheets over the gallery's app root: the add-wallet sheet from `start`
// ("sheet" "add"), the recovery phrase sheet of `walletID` ("phrase"), or the offline-keys badge in
// both looks ("badge"). The scene's C++ drives the sheet's state to the step it shows.
Rectangle {
    id: scene
    property AppRoot app: null
    property string sheet: "add"
    property string start
    property string walletID
    color: sheet === "badge" ? Theme.bg : "#E6E6E4"

    Loader {
        x: 20
        y: 20
        active: scene.sheet === "add"
        sourceComponent: AddWalletSheet { objectName: "addWalletSheet"; app: scene.app; start: scene.start }
    }
    Loader {
        x: 20
        y: 20
        active: scene.sheet === "phrase"
        sourceComponent: RecoveryPhraseSheet { objectName: "recoveryPhraseSheet"; app: scene.app; walletID: scene.walletID }
    }
    Column {
        visible: scene.sheet === "badge"
        x: 20
        y: 20
        width: 420
        spacing: 14
        OfflineKeysBadge { online: true }
        OfflineKeysBadge { online: false }
    }
}
