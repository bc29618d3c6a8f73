import QtQuick
import Brisel

// Label-over-value cells in as many columns of at least 92 as the width allows, 12 apart, rows 12
// apart. `pairs` is [{label, value}]; `tones` maps a label to the tone of its value.
Grid {
    id: grid
    property var pairs: []
    property var tones: ({})
    columns: CardRules.gridColumns(width)
    columnSpacing: 12
    rowSpacing: 12
    Repeater {
        model: grid.pairs
        delegate: Column {
            required property var modelData
            width: CardRules.gridColumnWidth(grid.width)
            spacing: 3
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.label + " " + modelData.value
            Text {
                width: parent.width
                text: modelData.label
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: modelData.value
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: Theme.pt(14 * 0.8)
                maximumLineCount: 1
                elide: Text.ElideRight
                color: grid.tones[modelData.label] !== undefined ? Theme.cardTone(grid.tones[modelData.label]) : Theme.text
            }
        }
    }
}
