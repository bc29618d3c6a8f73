import QtQuick
import QtQuick.Layouts
import Brisel

// The create step: the name, what the wallet will be, and "Create wallet".
SheetChrome {
    id: chrome
    property AddWalletState flow
    property bool online: true
    title: "Create a wallet"
    hasBack: true
    onBack: flow.back()
    Keys.onReturnPressed: if (createButton.enabled) createButton.clicked()
    Keys.onEnterPressed: if (createButton.enabled) createButton.clicked()

    OfflineKeysBadge { online: chrome.online }
    FormField {
        width: parent.width
        label: "Name"
        BoxedTextField {
            objectName: "nameField"
            placeholder: "e.g. Savings"
            maximumLength: NameRules.maxLength
            text: chrome.flow ? chrome.flow.name : ""
            onTextChanged: if (chrome.flow) chrome.flow.name = text
        }
    }
    DetailLines {
        lines: [["Keys", "Made and kept on this computer"], ["Locked by", "Your wallet password"],
                ["Recovery phrase", "12 new words"], ["Addresses", "EVM chains, Solana and VESK"]]
    }
    ErrorLine { text: chrome.flow ? chrome.flow.error : "" }
    NoteBox {
        width: parent.width
        symbol: "checkmark.shield"
        text: "Next you'll see your 12 words once. Write them on paper: they're the only way to restore this wallet."
        tint: Theme.muted
    }

    foot: [
        WideButton {
            id: createButton
            objectName: "createButton"
            Layout.fillWidth: true
            text: "Create wallet"
            enabled: chrome.flow !== null && !chrome.flow.busy
            onClicked: chrome.flow.create()
        }
    ]
}
