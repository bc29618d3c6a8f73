import QtQuick
import Brisel

// The terminal's chart: the timeframe control and the source caption (from 440 points wide) above
// 280 points of candles with their level lines, or the loading or failed status while there are no
// candles. A new `identity` (market and timeframe) builds a fresh chart.
Column {
    id: panel
    property string tf: "1H"
    property string identity
    property var candles: []
    property var levels: []
    property var padTo: []
    property string span
    property string chartState: "loading"
    readonly property bool hasCandles: candles.length > 0
    signal timeframeChosen(string tf)
    signal retry()

    spacing: 8
    Item {
        width: panel.width
        height: Math.max(timeframes.implicitHeight, source.implicitHeight)
        Segmented {
            id: timeframes
            objectName: "timeframes"
            anchors.verticalCenter: parent.verticalCenter
            options: [["15m", "15m"], ["1H", "1H"], ["4H", "4H"], ["1D", "1D"]]
            selection: panel.tf
            onSelectionChanged: if (selection !== panel.tf) panel.timeframeChosen(selection)
        }
        MarketSource {
            id: source
            objectName: "chartSource"
            visible: panel.width >= 440
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Hyperliquid candles"
        }
    }
    Item {
        width: panel.width
        height: 280
        Loader {
            objectName: "chart"
            anchors.fill: parent
            active: panel.hasCandles
            property string identity: panel.identity
            onIdentityChanged: if (active) { active = false; active = Qt.binding(() => panel.hasCandles) }
            onLoaded: fade.restart()
            NumberAnimation on opacity { id: fade; from: 0; to: 1; duration: Motion.duration(0.25); running: false }
            sourceComponent: TradeCandleChart {
                candles: panel.candles
                levels: panel.levels
                padTo: panel.padTo
                rangeLabel: panel.span
            }
        }
        MarketStatus {
            objectName: "chartStatus"
            visible: !panel.hasCandles
            width: parent.width
            kind: panel.chartState === "failed" ? "failed" : "loading"
            text: kind === "failed" ? "Couldn't load candles" : "Loading candles"
            retryable: true
            onRetry: panel.retry()
        }
    }
}
