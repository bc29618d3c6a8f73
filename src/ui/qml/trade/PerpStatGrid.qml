import QtQuick
import Brisel

// A position's figures in `columns` (two unless set) equal columns, 12 points apart and 10 between
// rows: each cell a small label over its value ("—" faint, else in the cell's tone), row by row.
Grid {
    id: grid
    // {label, value, tone}
    property var items: []

    columns: 2
    columnSpacing: 12
    rowSpacing: 10
    Repeater {
        model: grid.items
        delegate: Column {
            required property var modelData
            width: Math.max(10, (grid.width - grid.columnSpacing * (grid.columns - 1)) / grid.columns)
            spacing: 2
            Text {
                width: parent.width
                text: modelData.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: Theme.pt(11.5)
                color: Theme.hint
            }
            Text {
                objectName: "stat:" + modelData.label
                width: parent.width
                text: modelData.value
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: Theme.pt(13.5) * 0.8
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                color: Theme.tone(modelData.tone)
            }
        }
    }
}
