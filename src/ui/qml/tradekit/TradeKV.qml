import QtQuick
import Brisel

// Key/value pairs, each [key, value text]: the key in the hint colour above the value, which wraps
// rather than being cut. Four columns, or two when narrower than 420 points (TradeKit's rule),
// sharing the width 12 points apart; 12 points between rows. A value takes the colour `colors`
// holds for its key, else the text colour. Give it the width it may fill.
Item {
    id: kv
    property var pairs: []
    property var colors: ({})
    readonly property int columns: TradeKit.kvColumns(width)
    readonly property real columnWidth: TradeKit.kvColumnWidth(width, columns)

    implicitWidth: 600
    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        columns: kv.columns
        columnSpacing: 12
        rowSpacing: 12
        Repeater {
            model: kv.pairs
            delegate: Column {
                required property var modelData
                width: kv.columnWidth
                spacing: 2
                Text {
                    width: parent.width
                    text: modelData[0]
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12)
                    color: Theme.hint
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: modelData[1]
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: kv.colors[modelData[0]] ?? Theme.text
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
