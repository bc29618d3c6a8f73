import QtQuick
import Brisel

// The book's ladder: the column titles, the asks (highest on top), the mark and spread between
// two rules, and the bids (best first). Rows are values the terminal's state worked out.
Column {
    id: ladder
    property string sym
    property var asks: []
    property var bids: []
    property string mark
    property string spread

    TradeBookHead { width: ladder.width; titles: ["Price", "Size (" + ladder.sym + ")"] }
    Repeater {
        model: ladder.asks
        TradeBookRow {
            required property var modelData
            width: ladder.width
            price: modelData.price
            size: modelData.size
            fraction: modelData.fraction
            sell: true
        }
    }
    Item {
        objectName: "spreadLine"
        width: ladder.width
        height: line.implicitHeight + 14 + 2 + 6
        Rectangle { y: 3; width: parent.width; height: 1; color: Theme.border }
        Row {
            id: line
            x: 6
            y: 4 + 7
            spacing: 6
            Text {
                objectName: "markPrice"
                text: ladder.mark
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "spreadText"
                anchors.baseline: parent.children[0].baseline
                visible: ladder.spread.length > 0
                text: ladder.spread
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.hint
            }
        }
        Rectangle { y: parent.height - 4; width: parent.width; height: 1; color: Theme.border }
    }
    Repeater {
        model: ladder.bids
        TradeBookRow {
            required property var modelData
            width: ladder.width
            price: modelData.price
            size: modelData.size
            fraction: modelData.fraction
        }
    }
}
