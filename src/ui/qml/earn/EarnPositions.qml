import QtQuick
import Brisel

// The Your deposits tab: the Aave section (a state block, one row per supplied position, the
// networks that couldn't be read with a retry, the source note) and the Hyperliquid section (the
// account's value with Open, or that there is nothing there); a withdrawal that couldn't be prepared
// says why under both. Withdraw asks through the page's approval host.
Column {
    id: tab
    property AppRoot app: null
    property ApprovalHost host: null
    // The Hyperliquid account's value (null: none); the app's account unless a picture sets one.
    property var accountValue: app ? app.hyperliquid.accountValue : null
    readonly property alias state: positions
    spacing: 0

    EarnPositionsState {
        id: positions
        earn: tab.app ? tab.app.earn : null
        host: tab.host
        active: tab.visible
        accountValue: tab.accountValue
    }

    TradeSection {
        width: tab.width
        title: "Aave"
        TradeEmpty {
            objectName: "positionsEmpty"
            visible: positions.block === "noWallet" || positions.block === "nothing"
            width: tab.width
            icon: "leaf"
            title: positions.block === "noWallet" ? positions.texts.noWalletTitle : positions.texts.nothingTitle
            note: positions.block === "noWallet" ? positions.texts.noWalletNote : positions.texts.nothingNote
        }
        MarketStatus {
            objectName: "positionsReading"
            visible: positions.block === "reading"
            width: tab.width
            kind: "loading"
            text: positions.texts.reading
        }
        TradeRows {
            objectName: "positionRows"
            visible: positions.block !== "noWallet"
            width: tab.width
            model: positions.rows
            row: Component {
                EarnPositionRow {
                    title: element ? element.title : ""
                    place: element ? element.place : ""
                    amount: element ? element.amount : ""
                    rate: element ? element.rate : ""
                    rateKnown: element ? element.rateKnown : false
                    symbol: element ? element.symbol : ""
                    logo: element ? element.logo : ""
                    onWithdrawAsked: if (element) positions.withdraw(element.id)
                }
            }
        }
        MarketStatus {
            objectName: "positionsUnreachable"
            visible: positions.block !== "noWallet" && positions.unreachable.length > 0
            width: tab.width
            kind: "failed"
            text: positions.unreachable
            retryable: true
            onRetry: positions.retry()
        }
        MarketSource {
            objectName: "positionsSource"
            visible: positions.block !== "noWallet" && positions.showsSource
            width: tab.width
            wrapMode: Text.Wrap
            topPadding: 6
            text: positions.texts.source
        }
    }
    TradeSection {
        width: tab.width
        title: "Hyperliquid"
        topSpace: 36
        Item {
            objectName: "hyperliquidLine"
            visible: positions.hyperliquidValue.length > 0
            width: tab.width
            implicitHeight: Math.max(valueText.implicitHeight, open.implicitHeight) + 22
            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: positions.accountLabel
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                color: Theme.muted
            }
            Text {
                id: valueText
                objectName: "hyperliquidValue"
                anchors.right: open.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: positions.hyperliquidValue
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                color: Theme.text
            }
            TradeSmallButton {
                id: open
                objectName: "hyperliquidOpen"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                kind: "plain"
                buttonHeight: 28
                text: "Open"
                onClicked: positions.openHyperliquid()
            }
        }
        MarketStatus {
            objectName: "hyperliquidNone"
            visible: positions.hyperliquidValue.length === 0
            width: tab.width
            kind: "empty"
            text: positions.texts.noFunds
        }
    }
    Text {
        objectName: "positionsError"
        visible: positions.error.length > 0
        width: tab.width
        topPadding: 10
        text: positions.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
}
