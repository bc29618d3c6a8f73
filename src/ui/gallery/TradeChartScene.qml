import QtQuick
import Brisel

// The candle chart of a 96-candle series without levels, and with a mark level inside the range and
// take-profit and stop-loss levels above and below it; then a flat series (nothing drawn).
Rectangle {
    color: Theme.bg
    readonly property var series: {
        const out = []
        let price = 64000
        for (let i = 0; i < 96; ++i) {
            const open = price
            const close = open + Math.sin(i * 0.37) * 180 + Math.cos(i * 0.11) * 120
            out.push([open, Math.max(open, close) + 60 + (i % 5) * 15, Math.min(open, close) - 50 - (i % 3) * 20, close])
            price = close
        }
        return out
    }
    Column {
        x: 20
        y: 16
        spacing: 14
        Text { text: "Without levels"; font.pointSize: Theme.pt(12); color: Theme.hint }
        TradeCandleChart { width: 640; height: 200; candles: parent.parent.series; rangeLabel: "1 day" }
        Text { text: "With levels"; font.pointSize: Theme.pt(12); color: Theme.hint }
        TradeCandleChart {
            width: 640
            height: 200
            candles: parent.parent.series
            padTo: [parent.parent.series[95][3]]
            levels: [{ value: parent.parent.series[95][3], label: "Mark", color: Theme.text },
                     { value: 90000, label: "TP 90,000", color: Theme.green },
                     { value: 30000, label: "SL 30,000", color: Theme.red },
                     { value: 64500, label: "Support", color: TradeColor.support }]
            rangeLabel: "1 day"
        }
        TradeCandleChart { width: 640; height: 60; candles: [[5, 5, 5, 5]]; rangeLabel: "1 hour" }
    }
}
