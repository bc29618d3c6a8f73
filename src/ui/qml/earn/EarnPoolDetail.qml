import QtQuick
import Brisel

// A pool's detail: its APY over the last 90 days (or the history's loading or failed line), its key
// numbers, Deposit or the project's site, Ask, and where the data comes from.
Column {
    id: detail
    property EarnPoolState state: null
    signal depositAsked()
    signal openAsked()
    signal askAsked()
    spacing: 0

    Item {
        width: detail.width
        height: header.implicitHeight + 6
        Text {
            id: header
            text: detail.state ? detail.state.historyTitle : ""
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Text {
            objectName: "poolAverage"
            anchors.right: parent.right
            text: detail.state ? detail.state.averageText : ""
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
    }
    Item {
        width: detail.width
        height: 80
        LineChart {
            objectName: "poolChart"
            anchors.fill: parent
            visible: detail.state !== null && detail.state.chart === "chart"
            values: detail.state ? detail.state.points : []
            color: Theme.text
            fill: true
        }
        MarketStatus {
            objectName: "poolHistoryStatus"
            visible: detail.state !== null && detail.state.chart !== "chart"
            width: parent.width
            kind: detail.state && detail.state.chart === "failed" ? "failed" : "loading"
            text: kind === "failed" ? "Couldn't load history" : "Loading history"
            retryable: true
            onRetry: detail.state.retry()
        }
    }
    Item { width: 1; height: 14 }
    TradeKV {
        width: detail.width
        pairs: detail.state ? detail.state.facts.map(f => [f.key, f.value]) : []
    }
    Item { width: 1; height: 14 }
    Row {
        spacing: 8
        TradeSmallButton {
            objectName: "poolDeposit"
            visible: detail.state !== null && detail.state.canDeposit
            kind: "primary"
            buttonHeight: 28
            text: "Deposit"
            onClicked: detail.depositAsked()
        }
        TradeSmallButton {
            objectName: "poolOpen"
            visible: detail.state !== null && !detail.state.canDeposit && detail.state.siteURL.length > 0
            kind: "primary"
            buttonHeight: 28
            text: detail.state ? detail.state.siteTitle : ""
            onClicked: detail.openAsked()
        }
        TradeSmallButton {
            id: askButton
            objectName: "poolAsk"
            kind: "brand"
            buttonHeight: 28
            text: "Ask"
            onClicked: detail.askAsked()
            contentItem: Row {
                spacing: 5
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sparkles"
                    size: 11
                    color: askButton.labelColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Ask"
                    font.pointSize: Theme.pt(12.5)
                    font.weight: Font.Medium
                    color: askButton.labelColor
                }
            }
        }
    }
    Item { width: 1; height: 10 }
    MarketSource { text: detail.state ? detail.state.source : "" }
}
