import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Brisel

// The receive stage's content: the family picker, the wallet's address of that family as a QR code
// with the family's logo and as text, Copy and Share (a menu: copy, save the code as a picture, an
// email draft), the waiting row, the any-chain door, the goal's tip and the exchange steps.
Column {
    id: receive
    property var families: []
    property string family
    property string address
    property string addressLine
    property string walletLine
    // Whether the deposit watch's reads answer.
    property bool live: true
    property string familyLogo
    property var chainLogos: []
    property string waitingNetwork
    property string waitingLine
    property string tip
    property var steps: []
    property bool stepsOpen: false
    readonly property bool empty: address.length === 0
    signal familyPicked(string family)
    signal copy()
    signal mail()
    signal anyChain()
    spacing: 14

    Segmented {
        objectName: "familyPicker"
        width: receive.width
        options: receive.families.map(f => [f, f])
        selection: receive.family
        onSelectionChanged: if (selection !== receive.family) receive.familyPicked(selection)
    }
    Column {
        width: receive.width
        spacing: 12
        Rectangle {
            id: code
            objectName: "receiveCode"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 190 + 28
            height: 190 + 28
            radius: 18
            color: "white"
            border.width: 1
            border.color: Theme.border
            opacity: receive.empty ? 0.15 : 1
            AddressQR { x: 14; y: 14; width: 190; height: 190; text: receive.address; covered: true }
            Rectangle {
                anchors.centerIn: parent
                width: 42
                height: 42
                radius: 21
                color: "white"
                LogoMark { anchors.centerIn: parent; name: receive.familyLogo; size: 36 }
            }
            property string shown: receive.address
            onShownChanged: fade.restart()
            NumberAnimation { id: fade; target: code; property: "opacity"; from: 0; to: receive.empty ? 0.15 : 1; duration: Motion.duration(0.25) }
        }
        Text {
            objectName: "noAccount"
            visible: receive.empty
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "This wallet has no VESK account yet. Add it in Wallets (one approval with your wallet password)."
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "veskNote"
            visible: receive.family === "VESK" && !receive.empty
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Your VESK account. It becomes active with its first VESK (about 0.01 is enough)."
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        ChainStack {
            objectName: "evmChains"
            visible: receive.chainLogos.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            logos: receive.chainLogos
            size: 18
        }
        Text {
            objectName: "evmNote"
            visible: receive.chainLogos.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Same address on Ethereum, Base, Arbitrum, BNB, Polygon and Monad"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "addressLine"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: receive.addressLine
            textFormat: Text.PlainText
            font.family: Theme.monoFamily
            font.pointSize: Theme.pt(14)
            color: Theme.text
            Accessible.name: receive.address
        }
        Text {
            objectName: "walletLine"
            visible: text.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: receive.walletLine
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            OutlineButton {
                objectName: "copyButton"
                enabled: !receive.empty
                text: "Copy"
                onClicked: receive.copy()
            }
            OutlineButton {
                objectName: "shareButton"
                enabled: !receive.empty
                text: "Share"
                onClicked: shareMenu.popup()
                PopupMenu {
                    id: shareMenu
                    objectName: "shareMenu"
                    PopupMenuItem { text: "Copy address"; symbol: "doc.on.doc"; onTriggered: receive.copy() }
                    PopupMenuItem { text: "Save QR code as PNG…"; symbol: "square.and.arrow.down"; onTriggered: saver.open() }
                    PopupMenuItem { text: "Email the address"; symbol: "envelope"; onTriggered: receive.mail() }
                }
            }
        }
    }
    DepositWaitingRow {
        live: receive.live
        objectName: "waitingRow"
        width: receive.width
        topPadding: 4
        bottomPadding: 4
        network: receive.waitingNetwork
        line: receive.waitingLine
    }
    FundCard {
        objectName: "anyChainRow"
        width: receive.width
        logo: "vesk"
        title: "From any chain, via VESK Intents"
        detail: "BTC, ETH, SOL, USDT on Tron and 200 more"
        onClicked: receive.anyChain()
    }
    NoteBox {
        objectName: "tip"
        width: receive.width
        symbol: "lightbulb"
        tint: Theme.muted
        text: receive.tip
    }
    PressStyle {
        objectName: "stepsToggle"
        pressedScale: 1
        width: receive.width
        background: Item {}
        onClicked: receive.stepsOpen = !receive.stepsOpen
        contentItem: Row {
            spacing: 6
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.right"; size: 11; rotation: receive.stepsOpen ? 90 : 0; color: Theme.text }
            Text {
                text: "From an exchange, step by step"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                color: Theme.text
            }
        }
    }
    Column {
        objectName: "steps"
        visible: receive.stepsOpen
        width: receive.width
        spacing: 6
        Repeater {
            model: receive.steps
            delegate: Row {
                required property string modelData
                required property int index
                width: receive.width
                spacing: 8
                Rectangle {
                    width: 18
                    height: 18
                    radius: 9
                    color: Theme.hover
                    Text { anchors.centerIn: parent; text: index + 1; font.pointSize: Theme.pt(11); font.weight: Font.DemiBold; color: Theme.text }
                }
                Text {
                    width: parent.width - 26
                    text: modelData
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13)
                    color: Theme.text
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    FileDialog {
        id: saver
        title: "Save the QR code"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PNG pictures (*.png)"]
        currentFolder: Ui.homeFolder()
        onAccepted: code.grabToImage(result => result.saveToFile(selectedFile))
    }
}
