import QtQuick
import Brisel

// One holding that can fund the goal: its logo with the network's badge, "<symbol> on <network>"
// (with "Cheapest" when its route is the best), the amount, the route hint when there is one, and
// its dollar value.
PressStyle {
    id: row
    // {id, symbol, title, chainLogo, logoKey, amountText, valueText, hint, best}
    property var source: ({})
    pressedScale: 1
    Accessible.name: source.title || ""
    background: Item {}
    contentItem: Item {
        implicitHeight: Math.max(34, lines.implicitHeight) + 20
        Item {
            id: logo
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            MarketLogo { key: row.source.logoKey || ""; name: row.source.symbol || ""; size: 34 }
            Rectangle {
                x: 34 - width + 3
                y: 34 - height + 3
                width: 18
                height: 18
                radius: 9
                color: Theme.bg
                LogoMark { anchors.centerIn: parent; name: row.source.chainLogo || ""; size: 15 }
            }
        }
        Column {
            id: lines
            x: logo.width + 12
            width: value.x - 12 - x
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Row {
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.source.title || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: Theme.text
                }
                PillTag {
                    objectName: "cheapestTag"
                    visible: row.source.best === true
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Cheapest"
                    tint: Theme.green
                }
            }
            Text {
                text: row.source.amountText || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Text {
                objectName: "routeHint"
                visible: text.length > 0
                width: parent.width
                text: row.source.hint || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: row.source.best === true ? Theme.green : Theme.faint
                wrapMode: Text.Wrap
            }
        }
        Text {
            id: value
            x: chevron.x - 10 - width
            anchors.verticalCenter: parent.verticalCenter
            text: row.source.valueText || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(14)
            font.weight: Font.Medium
            color: Theme.text
        }
        Icon {
            id: chevron
            x: parent.width - width
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: 11
            font.weight: Font.DemiBold
            color: Theme.faint
        }
    }
}
