import QtQuick
import Brisel

// One balance of the exchange account: the coin's logo and code, the amount and its dollar value.
Item {
    id: row
    property string asset
    property string logo
    property string amount
    property string usd
    implicitHeight: 26 + 16

    MarketLogo {
        id: mark
        anchors.verticalCenter: parent.verticalCenter
        key: row.logo
        name: row.asset
        size: 26
    }
    Text {
        anchors.left: mark.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: row.asset
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(14)
        font.weight: Font.Medium
        color: Theme.text
    }
    Column {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "balanceAmount"
            anchors.right: parent.right
            text: row.amount
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13.5)
            color: Theme.text
        }
        Text {
            objectName: "balanceUsd"
            anchors.right: parent.right
            text: row.usd
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12)
            color: Theme.muted
        }
    }
}
