import QtQuick
import Brisel

// The last step before a wallet's keys are deleted from this computer: the title, what the wallet
// still holds and whether it can be brought back, then "Remove <name>", "Back up words first" while
// its words aren't backed up, and "Cancel". Every button closes it (`closed`); removing asks for the
// wallet password before anything is deleted.
Rectangle {
    id: dialog
    // The app, whose wallet this removes.
    property AppRoot app: null
    property string walletID: ""
    readonly property alias removal: removal
    signal closed()

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 44
    radius: 16
    color: Theme.bg
    border.width: 1
    border.color: Theme.border

    RemoveWalletState {
        id: removal
        wallets: dialog.app ? dialog.app.wallets : null
        model: dialog.app ? dialog.app.model : null
        toasts: dialog.app ? dialog.app.toasts : null
        walletID: dialog.walletID
        onClosed: dialog.closed()
    }

    Column {
        id: column
        x: 22
        y: 22
        width: dialog.width - 44
        spacing: 8
        Text {
            objectName: "removeTitle"
            width: parent.width
            text: removal.title
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(15)
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "removeMessage"
            width: parent.width
            text: removal.message
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8 }
        DangerWideButton {
            objectName: "removeConfirm"
            width: parent.width
            text: removal.removeTitle
            onClicked: removal.remove()
        }
        WideButton {
            objectName: "removeBackUp"
            visible: removal.offersBackup
            width: parent.width
            kind: "plain"
            text: removal.backUpTitle
            onClicked: removal.backUp()
        }
        WideButton {
            objectName: "removeCancel"
            width: parent.width
            kind: "plain"
            text: "Cancel"
            onClicked: removal.cancel()
        }
    }
}
