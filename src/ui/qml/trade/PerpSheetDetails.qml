import QtQuick
import Brisel

// The details of one position in its sheet, from values: the profit and its return on margin, the
// nine figures, the funding line, the take-profit and stop-loss rows, the market's other open orders,
// the close buttons with their note, the last sentence a close or cancel left, and the explorer link
// ("" leaves it out). Actions go back as intents.
Column {
    id: details
    property string pnl
    property string pnlTone: "text"
    property string marginReturn
    property string marginReturnTone: "text"
    property var stats: []
    property string fundingLine
    property var protections: []
    property var orders: []
    property string ordersTitle
    property var closeOptions: []
    property var closing: null
    property var cancelling: []
    property string error
    property string explorerLink
    property bool reduceMotion: false
    signal closeAsked(real fraction)
    signal cancelAsked(var oid)
    signal explorerAsked()

    spacing: 0

    Column {
        width: details.width
        spacing: 4
        Text {
            text: "Unrealized P&L"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Text {
            objectName: "sheetPnl"
            text: details.pnl
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(30)
            font.weight: Font.DemiBold
            font.letterSpacing: -0.4
            color: Theme.tone(details.pnlTone)
        }
        Text {
            objectName: "sheetReturn"
            width: details.width
            text: details.marginReturn
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(13)
            color: Theme.tone(details.marginReturnTone)
        }
    }
    Item { width: 1; height: 18 }
    PerpStatGrid {
        objectName: "sheetStats"
        width: details.width
        columns: 3
        items: details.stats
    }
    Text {
        objectName: "fundingLine"
        visible: details.fundingLine.length > 0
        width: details.width
        topPadding: 12
        text: details.fundingLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }
    TradeSection {
        objectName: "protectionSection"
        width: details.width
        title: "Take profit and stop loss"
        topSpace: 26
        Text {
            objectName: "noProtections"
            visible: details.protections.length === 0
            topPadding: 4
            bottomPadding: 4
            text: "None set for this position."
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.hint
        }
        Repeater {
            model: details.protections
            delegate: PerpProtectionRow {
                required property var modelData
                objectName: "protectionRow:" + modelData.oid
                width: details.width
                order: modelData
                cancelling: details.cancelling.indexOf(modelData.oid) >= 0
                onCancelAsked: details.cancelAsked(modelData.oid)
            }
        }
    }
    TradeSection {
        objectName: "ordersSection"
        visible: details.orders.length > 0
        width: details.width
        title: details.ordersTitle
        topSpace: 22
        TradeRows {
            width: details.width
            model: details.orders
            row: PerpOrderRow {
                objectName: "orderRow:" + element.oid
                width: details.width
                order: element
                showLogo: false
                cancelling: details.cancelling.indexOf(element.oid) >= 0
                onCancelAsked: details.cancelAsked(element.oid)
            }
        }
    }
    TradeSection {
        width: details.width
        title: "Close"
        topSpace: 22
        Column {
            width: details.width
            spacing: 8
            PerpCloseButtons {
                width: details.width
                options: details.closeOptions
                busy: details.closing
                onCloseAsked: (fraction) => details.closeAsked(fraction)
            }
            Text {
                width: details.width
                text: "A market order, reduce only. You review it before anything is signed."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pointSize: Theme.pt(12)
                color: Theme.hint
            }
        }
    }
    Text {
        objectName: "sheetError"
        visible: opacity > 0
        opacity: details.error.length > 0 ? 1 : 0
        Behavior on opacity { enabled: !details.reduceMotion; NumberAnimation { duration: Motion.duration(0.2) } }
        width: details.width
        topPadding: 12
        text: details.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
    Item {
        visible: details.explorerLink.length > 0
        width: details.width
        height: visible ? link.height + 22 : 0
        TradeSmallButton {
            id: link
            objectName: "explorerLink"
            y: 22
            kind: "plain"
            buttonHeight: 34
            text: "View on Hyperliquid explorer"
            Accessible.name: text
            contentItem: Row {
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: link.text
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    font.weight: Font.Medium
                    color: link.labelColor
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.up.right"
                    size: 11
                    color: link.labelColor
                }
            }
            onClicked: details.explorerAsked()
        }
    }
}
