import QtQuick
import Brisel

// What the Wallets page shows while this computer holds no wallet: what a wallet is here, the
// networks one phrase covers, the two ways to get one (`createAsked`, `importAsked`) and the
// offline-keys badge. It keeps no state; `online` comes from the network watch.
CardSurface {
    id: card
    property bool online: true
    property var logos: []
    signal createAsked()
    signal importAsked()

    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: card.width - 48
        spacing: 18
        Column {
            width: parent.width
            spacing: 6
            Text {
                objectName: "noWalletTitle"
                width: parent.width
                text: "No wallet on this device yet"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(22)
                font.weight: Font.DemiBold
                color: Theme.text
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "noWalletParagraph"
                width: parent.width
                text: "One recovery phrase gives you an address on every network Brisel supports. Your keys are made on this computer and locked by your wallet password."
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13.5)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
        Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Works on"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.hint
            }
            ChainStack { objectName: "worksOn"; logos: card.logos; size: 18; anchors.verticalCenter: parent.verticalCenter }
        }
        Column {
            id: actions
            width: Math.min(parent.width, 460)
            spacing: 10
            HoloPromptCard {
                objectName: "createWallet"
                width: parent.width
                image: "pebra-faceid"
                title: "Create your wallet"
                subtitle: "Keys made on this computer"
                symbol: "plus"
                compact: false
                onClicked: card.createAsked()
            }
            WideButton {
                objectName: "importPhrase"
                width: parent.width
                kind: "plain"
                text: "Import recovery phrase"
                onClicked: card.importAsked()
            }
        }
        OfflineKeysBadge {
            objectName: "emptyBadge"
            width: Math.min(parent.width, 460)
            online: card.online
        }
    }
}
