import QtQuick
import Brisel

// A price series as candles, with five price rows and level lines, in one canvas (CandlePaint):
// `candles` oldest first, `levels` as {value, label, color}, `padTo` the prices the range may
// stretch to, `rangeLabel` the words for the span, read only in the spoken summary. The parent
// sets the size.
CandlePaint {
    gridColor: Theme.border
    labelColor: Theme.hint
    upColor: Theme.green
    downColor: Theme.red
    Accessible.role: Accessible.Chart
    Accessible.name: qsTr("Price chart")
    Accessible.description: spoken
}
