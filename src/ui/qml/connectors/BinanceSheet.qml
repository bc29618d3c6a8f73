import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Brisel

// The connected exchange account: its dollar value, the largest balances, whether the key may trade,
// the open orders with their cancels, disconnecting and, for a key that may trade, the order ticket
// whose button starts the order's review.
SheetChrome {
    id: sheet
    // `app` (the chrome's): the connector store, the wallets' policy and owner check, the toasts.
    property ApprovalHost host: null
    readonly property alias state: account

    objectName: "binanceSheet"
    title: "Binance"
    subtitle: account.subtitle
    width: 460
    footShown: account.canTrade

    BinanceAccountState {
        id: account
        objectName: "binanceAccountState"
        store: sheet.app ? sheet.app.connectors : null
        wallets: sheet.app ? sheet.app.wallets : null
        model: sheet.app ? sheet.app.model : null
        host: sheet.host
        active: sheet.visible
        onDismiss: sheet.dismiss()
    }

    Row {
        spacing: 8
        Text {
            id: total
            objectName: "binanceTotal"
            text: account.totalText
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(26)
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            anchors.baseline: total.baseline
            text: "on Binance"
            font.pointSize: Theme.pt(14)
            color: Theme.muted
        }
    }
    Text {
        objectName: "binanceStoreError"
        visible: account.storeError.length > 0
        width: parent.width
        text: account.storeError
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }
    Column {
        width: parent.width
        Repeater {
            model: account.balances
            delegate: BinanceBalanceRow {
                objectName: "binanceBalanceRow"
                width: parent.width
                asset: modelData.asset
                logo: modelData.logo
                amount: modelData.amount
                usd: modelData.usd
            }
        }
        EmptyNote {
            objectName: "binanceEmpty"
            visible: account.noBalances
            text: "No balances on this Binance account."
        }
    }
    BinanceTicket {
        objectName: "binanceTicket"
        visible: account.canTrade
        width: parent.width
        side: account.side
        asset: account.asset
        coins: account.coins
        amount: account.amount
        amountLabel: account.amountLabel
        amountTrailing: account.amountTrailing
        error: account.error
        onSidePicked: (side) => account.side = side
        onAssetPicked: (asset) => account.asset = asset
        onAmountEdited: (text) => account.amount = text
    }
    Column {
        visible: account.orders.length > 0
        width: parent.width
        spacing: 6
        SectionLabel { text: "Open orders" }
        Repeater {
            model: account.orders
            delegate: BinanceOrderRow {
                objectName: "binanceOrderRow"
                width: parent.width
                text: modelData.text
                onCancelAsked: account.cancel(modelData.symbol, modelData.orderId)
            }
        }
    }
    T.Button {
        FocusRing {}
        objectName: "binanceDisconnect"
        topPadding: 4
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        background: Item {}
        contentItem: Text {
            text: "Disconnect Binance"
            font.pointSize: Theme.pt(13)
            font.weight: Font.Medium
            color: Theme.red
        }
        onClicked: account.disconnect()
    }

    foot: [
        WideButton {
            objectName: "binanceReview"
            Layout.fillWidth: true
            kind: "black"
            enabled: account.canReview
            text: account.buttonText
            contentItem: Row {
                spacing: 6
                Item { width: Math.max(0, (parent.width - reviewLabel.implicitWidth - (account.busy ? 20 : 0)) / 2); height: 1 }
                Spinner { visible: account.busy; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: reviewLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: account.buttonText
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: account.canReview ? "white" : Theme.disabledText
                }
            }
            onClicked: account.review()
        }
    ]
}
