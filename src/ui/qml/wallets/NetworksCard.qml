import QtQuick
import Brisel

// How one wallet's dollar value spreads over the main networks: each network's logo, name, a thin
// bar of its share and its dollar value (a dash while it cannot be reached), largest first.
CardSurface {
    id: card
    // The app, whose wallets' holdings the card shows.
    property AppRoot app: null
    property string walletID: ""
    readonly property alias networks: networks

    implicitHeight: column.implicitHeight + 36

    NetworksCardState {
        id: networks
        wallets: card.app ? card.app.wallets : null
        walletID: card.walletID
    }

    Column {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 12
        Text { text: qsTr("Networks"); textFormat: Text.PlainText; font.pointSize: Theme.pt(12.5); color: Theme.muted }
        Repeater {
            model: networks.rows
            delegate: Row {
                id: networkRow
                required property var modelData
                objectName: "networkRow"
                width: column.width
                spacing: 10
                LogoMark { id: mark; name: modelData.logo; size: 20; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: label
                    width: Math.max(96, implicitWidth)
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.name
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13)
                    color: Theme.text
                    maximumLineCount: 1
                }
                // What the logo, the name, the dollar text and the gaps leave.
                Item {
                    id: area
                    width: Math.max(0, networkRow.width - mark.width - label.width - 64 - 3 * networkRow.spacing)
                    height: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle { anchors.fill: parent; radius: 2; color: Theme.hover }
                    Rectangle { objectName: "networkBar"; width: Math.max(modelData.minimumBar, modelData.fraction * area.width); height: 4; radius: 2; color: Theme.text }
                }
                Text {
                    objectName: "networkValue"
                    width: 64
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: modelData.text
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.text
                }
            }
        }
    }
}
