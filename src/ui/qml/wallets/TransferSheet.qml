import QtQuick
import QtQuick.Layouts
import Brisel

// The transfer sheet: an asset from one of the user's wallets to another. The recipient is the
// receiving wallet's own address on the network's family; the review goes to the page's approval
// host like a send's. With one wallet it only says so.
SheetChrome {
    id: sheet
    // `app` (the chrome's): the wallets and toasts the transfer's state uses.
    property WalletsPageModel pageState: null
    property ApprovalHost host: null
    readonly property alias state: transfer

    objectName: "transferSheet"
    title: "Transfer"
    subtitle: "Between your wallets"
    width: 460
    Keys.onReturnPressed: if (transfer.canReview) transfer.review()
    Keys.onEnterPressed: if (transfer.canReview) transfer.review()

    TransferSheetState {
        id: transfer
        objectName: "transferState"
        wallets: sheet.app ? sheet.app.wallets : null
        host: sheet.host
    }
    Component.onCompleted: transfer.startFrom(sheet.pageState)

    NoteBox {
        visible: !transfer.enoughWallets
        width: parent.width
        symbol: "info.circle"
        text: "You have one wallet. Add another to move money between them."
        tint: Theme.muted
    }

    Row {
        visible: transfer.enoughWallets
        width: parent.width
        spacing: 10
        FormField {
            width: (parent.width - 10) / 2
            label: "From"
            MenuField {
                objectName: "transferFrom"
                current: transfer.fromTitle
                currentSymbol: "key.horizontal"
                options: transfer.fromOptions.map(o => o.title)
                onPicked: (index) => transfer.fromID = transfer.fromOptions[index].id
            }
        }
        FormField {
            width: (parent.width - 10) / 2
            label: "To"
            MenuField {
                objectName: "transferTo"
                current: transfer.toTitle
                currentSymbol: "key.horizontal"
                options: transfer.toOptions.map(o => o.title)
                onPicked: (index) => transfer.toID = transfer.toOptions[index].id
            }
        }
    }
    FormField {
        visible: transfer.enoughWallets
        width: parent.width
        label: "Network"
        MenuField {
            objectName: "transferNetwork"
            current: transfer.chainTitle
            currentLogo: transfer.chainLogo
            options: transfer.chainOptions.map(o => o.title)
            onPicked: (index) => transfer.chainIndex = index
        }
    }
    Row {
        visible: transfer.enoughWallets
        width: parent.width
        spacing: 10
        FormField {
            width: (parent.width - 10) * 0.6
            label: "Amount"
            AmountTextField {
                objectName: "transferAmount"
                text: transfer.amount
                onEdited: (text) => transfer.amount = text
            }
        }
        FormField {
            width: (parent.width - 10) * 0.4
            label: "Asset"
            trailing: transfer.availableText
            MenuField {
                objectName: "transferAsset"
                current: transfer.token
                currentLogo: transfer.token
                options: transfer.tokenOptions
                onPicked: (index) => transfer.token = transfer.tokenOptions[index]
            }
        }
    }
    WrapRow {
        visible: transfer.enoughWallets
        width: parent.width
        spacing: 6
        Repeater {
            model: ["25%", "50%", "Max"]
            delegate: SelectChip {
                required property string modelData
                text: modelData
                onClicked: transfer.tapChip(modelData)
            }
        }
    }
    Text {
        objectName: "transferLine"
        visible: transfer.enoughWallets && transfer.lineText.length > 0
        width: parent.width
        text: transfer.lineText
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }
    NoteBox {
        objectName: "arrivalNote"
        visible: transfer.enoughWallets && transfer.arrival.length > 0
        width: parent.width
        symbol: "person.crop.circle.badge.checkmark"
        text: transfer.arrival
        tint: Theme.muted
    }

    foot: [
        WideButton {
            objectName: "transferReview"
            Layout.fillWidth: true
            kind: "black"
            enabled: transfer.canReview
            text: transfer.busy ? "Simulating" : "Review"
            contentItem: Row {
                spacing: 6
                Item { width: Math.max(0, (parent.width - label.implicitWidth - (transfer.busy ? 20 : 0)) / 2); height: 1 }
                Spinner { visible: transfer.busy; color: label.color; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    text: transfer.busy ? "Simulating" : "Review"
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: transfer.canReview ? "white" : Theme.disabledText
                }
            }
            onClicked: transfer.review()
        }
    ]
}
