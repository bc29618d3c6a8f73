import QtQuick
import Brisel

// What the order amounts to: its size, the result at take profit (green) and stop loss (red), and
// the estimated liquidation price, in the trade kit's summary box.
TradeTx {
    id: summary
    property string size
    property string tp
    property string sl
    property string liquidation

    lines: [["Size", [[summary.size, Theme.text, "summaryValue"]]],
            ["At TP / SL", [[summary.tp, Theme.green, "tpMove"], [" / ", Theme.text], [summary.sl, Theme.red, "slMove"]]],
            ["Liquidation, est.", [[summary.liquidation, Theme.text, "summaryValue"]]]]
}
