import QtQuick
import Brisel

// The Hyperliquid account at a glance: its three figures, then Deposit and, when there is a link,
// Explorer (the account's page in the Hyperliquid explorer).
Column {
    id: summary
    // [label, value, tone] ×3
    property var items: []
    property string explorerLink
    signal depositAsked()
    signal explorerAsked()

    spacing: 12

    TradeStats {
        objectName: "summaryStats"
        width: summary.width
        items: summary.items.map(s => [s[0], s[1], Theme.tone(s[2])])
    }
    Row {
        spacing: 8
        TradeSmallButton {
            objectName: "summaryDeposit"
            anchors.verticalCenter: parent.verticalCenter
            kind: "primary"
            buttonHeight: 28
            text: "Deposit"
            onClicked: summary.depositAsked()
        }
        TradeSmallButton {
            id: explorer
            objectName: "summaryExplorer"
            visible: summary.explorerLink.length > 0
            anchors.verticalCenter: parent.verticalCenter
            kind: "plain"
            buttonHeight: 28
            text: "Explorer"
            Accessible.name: text
            contentItem: Row {
                spacing: 5
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: explorer.text
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    font.weight: Font.Medium
                    color: explorer.labelColor
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.up.right"
                    size: 11
                    color: explorer.labelColor
                }
            }
            onClicked: summary.explorerAsked()
        }
    }
}
