import QtQuick
import Brisel

// The receive sheet: where one of the user's wallets receives money on the chosen network, as a QR
// code with the network's logo, the address to copy and a note on what may be sent there. A wallet
// without a VESK account says so on the VESK network, with no code and nothing to copy.
SheetChrome {
    id: sheet
    // `app` (the chrome's): the wallets and the toast the copy shows.
    property string walletID: ""
    readonly property alias receive: receive

    objectName: "receiveSheet"
    width: 460

    ReceiveSheetState {
        id: receive
        startWallet: sheet.walletID
        wallets: sheet.app ? sheet.app.wallets : null
    }

    FormField {
        visible: receive.picker
        width: parent.width
        label: "Wallet"
        MenuField {
            objectName: "receiveWallet"
            width: parent.width
            current: { for (const o of receive.walletOptions) if (o.id === receive.walletID) return o.title; return receive.walletID }
            currentSymbol: "key.horizontal"
            options: receive.walletOptions.map(o => o.title)
            onPicked: (index) => receive.walletID = receive.walletOptions[index].id
        }
    }
    FormField {
        width: parent.width
        label: "Network"
        WrapRow {
            width: parent.width
            spacing: 6
            Repeater {
                model: receive.chains
                delegate: SelectChip {
                    required property var modelData
                    objectName: "receive-" + modelData.id
                    text: modelData.name
                    logo: modelData.logo
                    on: receive.chainID === modelData.id
                    onClicked: receive.chainID = modelData.id
                }
            }
        }
    }
    Column {
        width: parent.width
        spacing: 14
        Text {
            objectName: "receiveMissing"
            visible: receive.missing.length > 0
            width: parent.width
            text: receive.missing
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Rectangle {
            id: card
            objectName: "receiveCode"
            visible: receive.address.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: 176 + 28
            height: 176 + 28
            radius: 16
            color: "white"
            border.width: 1
            border.color: Theme.border
            property string shown: receive.address
            onShownChanged: { if (receive.chainID.length) swap.restart() }
            AddressQR { x: 14; y: 14; width: 176; height: 176; text: receive.address; covered: true }
            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: 20
                color: "white"
                LogoMark { anchors.centerIn: parent; name: receive.chainLogo; size: 34 }
            }
            ParallelAnimation {
                id: swap
                NumberAnimation { target: card; property: "opacity"; from: 0; to: 1; duration: Motion.duration(0.25); easing.type: Motion.easing(1.0) }
                NumberAnimation { target: card; property: "scale"; from: 0.97; to: 1; duration: Motion.duration(0.25); easing.type: Motion.easing(1.0) }
            }
        }
        PressStyle {
            id: copy
            objectName: "copyAddress"
            visible: receive.address.length > 0
            width: parent.width
            Accessible.name: "Copy address"
            onClicked: {
                Ui.copyText(receive.address)
                if (sheet.app) sheet.app.toasts.show("Address copied")
            }
            background: Rectangle { radius: 12; color: Theme.subtle; border.width: 1; border.color: Theme.border }
            contentItem: Item {
                implicitHeight: shortText.implicitHeight + 22
                Text {
                    id: shortText
                    objectName: "receiveAddress"
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: receive.shortAddress
                    textFormat: Text.PlainText
                    font.family: Theme.monoFamily
                    font.pointSize: Theme.pt(13.5)
                    color: Theme.text
                    Accessible.name: receive.address
                }
                Icon { anchors.right: parent.right; anchors.rightMargin: 14; anchors.verticalCenter: parent.verticalCenter; name: "doc.on.doc"; size: 13; color: Theme.muted }
            }
        }
    }
    NoteBox {
        objectName: "receiveNote"
        visible: receive.missing.length === 0
        width: parent.width
        symbol: "info.circle"
        tint: Theme.muted
        text: receive.note
    }
}
