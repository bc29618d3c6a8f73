import QtQuick
import Brisel

// The home page's balance card: the whole wallet's worth as one dollar figure (a grey bar of its
// size while the first load runs, "Unavailable" when it cannot all be valued) over the wallet count,
// a click anywhere opening the Wallets page; before the first wallet, an invitation with a button
// that asks for one. Raises `open`, `create` and `hide`.
CardSurface {
    id: card
    objectName: "homeBalanceCard"
    property bool invite: false
    property string figure: ""
    // "amount", "placeholder" or "unavailable".
    property string kind: "amount"
    // Under "Unavailable": the refused settings that keep it so ("" when none is why).
    property string note: ""
    property string count: ""
    signal open()
    signal create()
    signal hide()

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, hideButton.height)
            Text {
                id: heading
                text: "Balance"
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                anchors.verticalCenter: parent.verticalCenter
            }
            HideButton {
                id: hideButton
                objectName: "balanceHide"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onHide: card.hide()
            }
        }
        Column {
            visible: card.invite
            width: parent.width
            spacing: 12
            Text {
                width: parent.width
                text: "No wallet yet. Create one and its keys stay on this device."
                font.pointSize: Theme.pt(13)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            GradientPill {
                objectName: "createWallet"
                text: "Create a wallet"
                symbol: "plus"
                onClicked: card.create()
            }
        }
        Item {
            objectName: "balanceOpen"
            visible: !card.invite
            width: parent.width
            height: figures.implicitHeight
            Column {
                id: figures
                width: parent.width
                spacing: 3
                Item {
                    width: parent.width
                    height: amount.implicitHeight
                    Text {
                        id: amount
                        objectName: "balanceFigure"
                        visible: card.kind !== "placeholder"
                        text: card.figure
                        font.pointSize: Theme.pt(22)
                        font.weight: Font.DemiBold
                        color: card.kind === "unavailable" ? Theme.muted : Theme.text
                    }
                    // The placeholder: a grey bar of the figure's size.
                    Rectangle {
                        objectName: "balancePlaceholder"
                        visible: card.kind === "placeholder"
                        width: amount.implicitWidth
                        height: Math.round(amount.implicitHeight * 0.8)
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 4
                        color: Theme.border
                    }
                }
                Text {
                    objectName: "balanceNote"
                    visible: card.kind === "unavailable" && card.note.length > 0
                    width: parent.width
                    text: card.note
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.red
                }
                Text {
                    objectName: "walletCount"
                    text: card.count
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted
                }
            }
            ClickArea {
                anchors.fill: parent
                onActivated: card.open()
            }
        }
    }
}
