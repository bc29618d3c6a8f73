import QtQuick
import Brisel

// One supplied position: the token's logo, "Aave <symbol>" over its network (and wallet), the amount
// over the live rate (green) or "APY unknown", and Withdraw.
Item {
    id: row
    property string title
    property string place
    property string amount
    property string rate
    property bool rateKnown: false
    property string symbol
    property string logo
    signal withdrawAsked()

    implicitHeight: line.implicitHeight + 22

    Row {
        id: line
        y: 11
        width: row.width
        spacing: 12
        MarketLogo {
            anchors.verticalCenter: parent.verticalCenter
            key: row.logo
            name: row.symbol
            size: 30
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, line.width - 30 - figures.width - withdraw.width - 3 * line.spacing - 8)
            spacing: 2
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "positionPlace"
                width: parent.width
                text: row.place
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
        }
        Column {
            id: figures
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 8
            spacing: 2
            Text {
                objectName: "positionAmount"
                anchors.right: parent.right
                text: row.amount
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "positionRate"
                anchors.right: parent.right
                text: row.rate
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: row.rateKnown ? Theme.green : Theme.faint
            }
        }
        TradeSmallButton {
            id: withdraw
            objectName: "positionWithdraw"
            anchors.verticalCenter: parent.verticalCenter
            kind: "plain"
            buttonHeight: 28
            text: "Withdraw"
            onClicked: row.withdrawAsked()
        }
    }
}
