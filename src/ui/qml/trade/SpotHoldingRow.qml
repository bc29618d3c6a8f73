import QtQuick
import Brisel

// One Solana token of the holdings list: its logo, symbol (with "Unverified" when it is not on the
// verified list) and amount, then its value and the profit or loss of what was bought in the app.
// `holding` is {id, symbol, amount, value, priced, pnl, tone, unverified, logoKey, icon}; a tap
// asks chosen().
PressStyle {
    id: row
    property var holding: ({})
    signal chosen(string mint)

    pressedScale: 0.99
    Accessible.name: (holding.symbol || "") + ", " + (holding.value || "")
    onClicked: row.chosen(holding.id)

    contentItem: Item {
        implicitWidth: 320
        implicitHeight: Math.max(logo.height, left.implicitHeight, right.implicitHeight) + 20

        MarketLogo {
            id: logo
            key: row.holding.logoKey || ""
            name: row.holding.symbol || ""
            remote: row.holding.icon || ""
            size: 32
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: left
            x: logo.width + 12
            width: Math.max(0, chevron.x - 8 - right.width - 8 - x)
            spacing: 2
            anchors.verticalCenter: parent.verticalCenter
            Row {
                spacing: 6
                width: parent.width
                Text {
                    id: symbol
                    objectName: "holdingSymbol"
                    text: row.holding.symbol || ""
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, parent.width - (tag.visible ? tag.width + 6 : 0))
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: Theme.text
                    anchors.verticalCenter: parent.verticalCenter
                }
                SpotTag {
                    id: tag
                    objectName: "unverifiedTag"
                    visible: row.holding.unverified === true
                    text: "Unverified"
                    serious: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                objectName: "holdingAmount"
                text: row.holding.amount || ""
                textFormat: Text.PlainText
                width: parent.width
                elide: Text.ElideRight
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
        }
        Column {
            id: right
            x: chevron.x - 8 - width
            spacing: 2
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "holdingValue"
                anchors.right: parent.right
                text: row.holding.value || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: row.holding.priced === true ? Theme.text : Theme.faint
            }
            Text {
                objectName: "holdingPnl"
                anchors.right: parent.right
                text: row.holding.pnl || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(row.holding.tone === "hint" ? 12 : 12.5)
                color: row.holding.tone === "green" ? Theme.green : row.holding.tone === "red" ? Theme.red : Theme.hint
            }
        }
        Icon {
            id: chevron
            name: "chevron.right"
            size: 11
            color: Theme.faint
            x: parent.width - width
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
