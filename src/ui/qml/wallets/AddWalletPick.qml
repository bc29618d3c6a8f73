import QtQuick
import Brisel

// The add-wallet sheet's first step: create or import, under the offline-keys badge.
SheetChrome {
    id: chrome
    property AddWalletState flow
    property bool online: true
    title: "Add a wallet"

    OfflineKeysBadge { online: chrome.online }
    AddWalletOption {
        objectName: "optionCreate"
        symbol: "plus"
        text: "Create a new wallet"
        subtitle: "12 new words, made on this computer"
        onClicked: chrome.flow.chooseCreate()
    }
    AddWalletOption {
        objectName: "optionImport"
        symbol: "key.horizontal"
        text: "Import a recovery phrase"
        subtitle: "12 or 24 words, typed on this computer only"
        onClicked: chrome.flow.chooseImport()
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
        ChainStack {
            anchors.verticalCenter: parent.verticalCenter
            logos: chrome.flow ? chrome.flow.mainnetLogos : []
            size: 16
        }
    }
}
