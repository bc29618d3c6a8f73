import QtQuick
import Brisel

// One perp position as a card: the logo, side and leverage over the symbol and margin mode, the
// profit over its return on margin; the six figures in two columns; its take profit, stop loss and
// other trigger orders (or a line saying there are none); and the close buttons.
CardSurface {
    id: card
    // {coin, logoKey, side, sideTone, mode, pnl, pnlTone, ret, retTone, stats, protections}
    property var position: ({})
    property var closeOptions: []
    property var closing: null
    // The ids of the orders being cancelled.
    property var cancelling: []
    signal closeAsked(real fraction)
    signal cancelAsked(var oid)

    implicitHeight: column.implicitHeight + 28
    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 14
        Item {
            width: parent.width
            implicitHeight: Math.max(28, heading.implicitHeight, profit.implicitHeight)
            MarketLogo {
                id: logo
                size: 28
                key: card.position.logoKey || ""
                name: card.position.coin || ""
            }
            Column {
                id: heading
                x: logo.width + 10
                spacing: 1
                Text {
                    objectName: "cardSide"
                    text: card.position.side || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(14.5)
                    font.weight: Font.DemiBold
                    color: Theme.tone(card.position.sideTone || "text")
                }
                Text {
                    objectName: "cardMode"
                    text: card.position.mode || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12)
                    color: Theme.muted
                }
            }
            Column {
                id: profit
                anchors.right: parent.right
                spacing: 1
                Text {
                    objectName: "cardPnl"
                    anchors.right: parent.right
                    text: card.position.pnl || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(15)
                    font.weight: Font.DemiBold
                    color: Theme.tone(card.position.pnlTone || "text")
                }
                Text {
                    objectName: "cardReturn"
                    anchors.right: parent.right
                    text: card.position.ret || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12)
                    color: Theme.tone(card.position.retTone || "hint")
                }
            }
        }
        PerpStatGrid {
            width: parent.width
            columns: 2
            items: card.position.stats || []
        }
        Column {
            width: parent.width
            spacing: 2
            Text {
                objectName: "noProtection"
                visible: (card.position.protections || []).length === 0
                text: "No take profit or stop loss"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.hint
            }
            Repeater {
                model: card.position.protections || []
                delegate: PerpProtectionRow {
                    required property var modelData
                    width: parent ? parent.width : 0
                    order: modelData
                    cancelling: card.cancelling.indexOf(modelData.oid) >= 0
                    onCancelAsked: card.cancelAsked(modelData.oid)
                }
            }
        }
        PerpCloseButtons {
            objectName: "closeButtons"
            width: parent.width
            options: card.closeOptions
            busy: card.closing
            onCloseAsked: (fraction) => card.closeAsked(fraction)
        }
    }
}
