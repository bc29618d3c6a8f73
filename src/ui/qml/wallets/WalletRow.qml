import QtQuick
import QtQuick.Controls.Basic
import Brisel

// One wallet of the overview: its tile, name, short address and total (a tap opens the wallet), and
// its menu: open, the recovery phrase (or backing it up), its receive sheet, a transfer to another of
// the user's wallets, and removal from this computer. Its
// values are the overview's row roles.
Item {
    id: row
    required property string walletID
    required property string name
    required property string shortAddress
    required property string total
    required property string phraseTitle
    readonly property alias menu: menu
    signal picked(string walletID)
    signal phraseAsked(string walletID)
    signal removeAsked(string walletID)
    signal receiveAsked(string walletID)
    signal transferAsked(string walletID)

    implicitHeight: Math.max(button.implicitHeight, 34) + 16

    PressStyle {
        id: button
        objectName: "walletRowButton"
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - menuButton.width - 10
        pressedScale: 1
        onClicked: row.picked(row.walletID)
        contentItem: Item {
            implicitHeight: 32
            WalletSymbolTile { id: tile; symbol: "key.horizontal"; size: 32; tint: Theme.text; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.left: tile.right
                anchors.leftMargin: 10
                anchors.right: totalText.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text { width: parent.width; text: row.name; textFormat: Text.PlainText; font.pointSize: Theme.pt(14); font.weight: Font.Medium; color: Theme.text; elide: Text.ElideRight }
                Text { text: row.shortAddress; textFormat: Text.PlainText; font.family: Theme.monoFamily; font.pointSize: Theme.pt(11.5); color: Theme.muted }
            }
            Text {
                id: totalText
                objectName: "walletTotal"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.total
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13.5)
                color: Theme.text
            }
        }
    }
    PressStyle {
        id: menuButton
        objectName: "walletMenuButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        Accessible.name: row.name + " options"
        onClicked: menu.popup(width - menu.width, height + 4)
        contentItem: Item {
            Rectangle { anchors.fill: parent; radius: width / 2; color: Theme.hover }
            Icon { anchors.centerIn: parent; name: "ellipsis"; size: 14; font.weight: Font.DemiBold; color: Theme.muted }
        }
        PopupMenu {
            id: menu
            objectName: "walletRowMenu"
            PopupMenuItem { objectName: "menuOpen"; text: qsTr("Open"); symbol: "wallet.bifold"; onTriggered: row.picked(row.walletID) }
            PopupMenuItem { objectName: "menuPhrase"; text: row.phraseTitle; symbol: "key"; onTriggered: row.phraseAsked(row.walletID) }
            PopupMenuItem { objectName: "menuReceive"; text: qsTr("Receive"); symbol: "qrcode"; onTriggered: row.receiveAsked(row.walletID) }
            PopupMenuItem {
                objectName: "menuTransfer"
                text: qsTr("Transfer to another wallet")
                symbol: "arrow.left.arrow.right"
                onTriggered: row.transferAsked(row.walletID)
            }
            MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
            PopupMenuItem {
                objectName: "menuRemove"
                text: qsTr("Remove from this computer")
                symbol: "trash"
                destructive: true
                onTriggered: row.removeAsked(row.walletID)
            }
        }
    }
}
