import QtQuick
import Brisel

// The assistant bar: the spark, then three chips that wrap: "Draw range" toggles the chart's range
// lines, the other two send a prepared question about the market. The questions wait while a reply
// runs, so their chips are off then.
Row {
    id: bar
    property bool rangeOn: false
    property bool hasCandles: false
    property bool known: false
    property bool busy: false
    signal rangeAsked()
    signal moveAsked()
    signal planAsked()

    topPadding: 12
    bottomPadding: 12
    spacing: 10
    TradeSpark { size: 24; y: 2 }
    TradeFlow {
        width: bar.width - 24 - 10
        spacing: 6
        lineSpacing: 6
        TradeChip {
            objectName: "rangeChip"
            text: "Draw range"
            on: bar.rangeOn
            enabled: bar.hasCandles
            onClicked: bar.rangeAsked()
        }
        TradeChip {
            objectName: "moveChip"
            text: "Why is it moving?"
            enabled: bar.known && !bar.busy
            onClicked: bar.moveAsked()
        }
        TradeChip {
            objectName: "planChip"
            text: "Plan a trade"
            enabled: bar.known && !bar.busy
            onClicked: bar.planAsked()
        }
    }
}
