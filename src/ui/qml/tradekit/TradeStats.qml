import QtQuick
import Brisel

// Headline figures: each item [label, value text, value colour] is its label above its value.
// All on one row, or two a row when narrower than 460 points (TradeKit's rule); 40 points between
// columns, 16 between rows. Without items it shows nothing. Give it the width it may fill.
Item {
    id: stats
    property var items: []
    readonly property int columns: TradeKit.statsColumns(width, items.length)

    visible: items.length > 0
    implicitWidth: grid.implicitWidth
    implicitHeight: items.length > 0 ? grid.implicitHeight : 0

    Grid {
        id: grid
        columns: Math.max(1, stats.columns)
        columnSpacing: 40
        rowSpacing: 16
        Repeater {
            model: stats.items
            delegate: Column {
                required property var modelData
                spacing: 3
                Text {
                    text: modelData[0]
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted
                }
                Text {
                    text: modelData[1]
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(17)
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.2
                    color: modelData[2] ?? Theme.text
                }
            }
        }
    }
}
