import QtQuick
import Brisel

// The wallet's account on the VESK chain: whether it has one, whether it exists on chain yet and
// how much VESK it can spend; "Add" (behind the wallet password), "Add funds" (`fundsAsked`), the
// account row that copies the whole account, its explorer link while active, and a note while the
// account waits for its first VESK.
CardSurface {
    id: card
    // The app, whose wallet's account this shows.
    property AppRoot app: null
    property string walletID: ""
    readonly property alias vesk: vesk
    signal fundsAsked()

    implicitHeight: column.implicitHeight + 36

    VeskAccountCardState {
        id: vesk
        wallets: card.app ? card.app.wallets : null
        toasts: card.app ? card.app.toasts : null
        walletID: card.walletID
        active: card.visible
    }

    Column {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 12
        Item {
            width: parent.width
            height: Math.max(28, titles.implicitHeight, button.visible ? button.implicitHeight : 0)
            LogoMark { id: mark; name: "vesk"; size: 28; anchors.verticalCenter: parent.verticalCenter }
            Column {
                id: titles
                x: mark.width + 10
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x - (button.visible ? button.width + 6 : 0)
                spacing: 2
                Text { text: "VESK account"; textFormat: Text.PlainText; font.pointSize: Theme.pt(14); font.weight: Font.Medium; color: Theme.text }
                Text {
                    objectName: "veskSubtitle"
                    width: parent.width
                    text: vesk.subtitle
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            OutlineButton {
                id: button
                objectName: "veskButton"
                visible: vesk.buttonAction.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: vesk.buttonTitle
                enabled: vesk.buttonEnabled
                onClicked: vesk.buttonAction === "add" ? vesk.add() : card.fundsAsked()
            }
        }
        PressStyle {
            id: accountRow
            objectName: "veskAccountRow"
            visible: vesk.hasAccount
            width: parent.width
            pressedScale: 1
            padding: 0
            Accessible.name: vesk.copyLabel
            onClicked: {
                Ui.copyText(vesk.account)
                if (card.app) card.app.toasts.show(vesk.copiedToast())
            }
            background: Rectangle { radius: 10; color: Theme.subtle }
            contentItem: Item {
                implicitHeight: accountLine.implicitHeight + 18
                Row {
                    id: accountLine
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 7
                    Text {
                        objectName: "veskAccountText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: vesk.shortAccount
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12.5)
                        font.family: "monospace"
                        color: Theme.text
                    }
                    Icon { name: "doc.on.doc"; size: 10.5; color: Theme.faint; anchors.verticalCenter: parent.verticalCenter }
                }
                PressStyle {
                    objectName: "veskExplorer"
                    visible: vesk.explorerURL.length > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    Accessible.name: "Open in explorer"
                    onClicked: Qt.openUrlExternally(vesk.explorerURL)
                    contentItem: Item { Icon { anchors.centerIn: parent; name: "arrow.up.right.square"; size: 12.5; color: Theme.muted } }
                    background: Item {}
                }
            }
        }
        NoteBox {
            objectName: "veskNote"
            visible: vesk.showsNote
            width: parent.width
            symbol: "info.circle"
            tint: Theme.muted
            text: vesk.note
        }
        Text {
            objectName: "veskError"
            visible: vesk.error.length > 0
            width: parent.width
            text: vesk.error
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.red
            wrapMode: Text.Wrap
        }
    }
}
