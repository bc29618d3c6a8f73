import QtQuick
import Brisel

// The Savings tab: what lending means here, the status line the feed calls for, one row per pool
// with its one button, and where the rates come from. The feed is refreshed every 600 s while the
// tab shows (the feed itself decides whether that reaches the network).
Column {
    id: tab
    property AppRoot app: null
    readonly property alias state: savings
    spacing: 0

    EarnSavingsState {
        id: savings
        yields: tab.app ? tab.app.yields : null
        wallets: tab.app ? tab.app.wallets : null
    }
    MarketPoll {
        seconds: 600
        pollId: 0
        active: tab.visible
        onDue: savings.poll()
    }

    Text {
        width: tab.width
        bottomPadding: 14
        text: savings.intro
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: 1.25
        font.pointSize: Theme.pt(14)
        color: Theme.muted
    }
    MarketStatus {
        objectName: "savingsStatus"
        visible: savings.status.length > 0
        width: tab.width
        kind: savings.status.length > 0 ? savings.status : "loading"
        text: savings.statusText
        retryable: savings.status === "failed"
        onRetry: savings.retry()
    }
    TradeRows {
        objectName: "savingsRows"
        width: tab.width
        model: savings.rows
        row: Component {
            EarnSavingsRow {
                title: element.title
                subtitle: element.subtitle
                rate: element.rate
                logo: element.logo
                button: element.button
                onPressed: {
                    if (element.button === "Deposit") tab.app.earn.depositPool(element.pool)
                    else tab.app.earn.openSite(element.url)
                }
            }
        }
    }
    MarketSource {
        visible: savings.rows.count > 0
        width: tab.width
        wrapMode: Text.Wrap
        topPadding: 10
        text: savings.source
    }
}
