import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The table view of a delimited file: the shown rows in a grid whose columns are as wide as their
// widest cell, scrolling sideways inside a rounded hairline border, the first row styled as the
// header and a hairline under every row but the last; under it the footer when rows or columns
// were left out. Cells are plain text on one line, never cut.
Column {
    id: table
    // Each a list of cells, all of `columns` cells.
    property var rows: []
    property int columns: 0
    property string footer
    // The zoom factor.
    property real zoom: 1

    readonly property real rowHeight: cellMetrics.height + 16 * zoom
    spacing: 8

    FontMetrics { id: cellMetrics; font.pointSize: Theme.pt(13.5 * table.zoom) }

    Rectangle {
        objectName: "tableBox"
        width: parent.width
        height: scroller.height
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Theme.border
        Flickable {
            id: scroller
            width: parent.width
            height: grid.height + 8
            contentWidth: grid.width + 28 * table.zoom
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: scroller.contentWidth > scroller.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            Grid {
                id: grid
                objectName: "tableGrid"
                x: 14 * table.zoom
                y: 4
                columns: Math.max(1, table.columns)
                columnSpacing: 18 * table.zoom
                rowSpacing: 0
                Repeater {
                    model: table.columns > 0 ? table.rows.length * table.columns : 0
                    delegate: Text {
                        required property int index
                        readonly property int row: Math.floor(index / table.columns)
                        height: table.rowHeight
                        verticalAlignment: Text.AlignVCenter
                        text: table.rows[row][index % table.columns]
                        textFormat: Text.PlainText
                        wrapMode: Text.NoWrap
                        font.pointSize: Theme.pt(13.5 * table.zoom)
                        font.weight: row === 0 ? Font.Medium : Font.Normal
                        color: row === 0 ? Theme.muted : Theme.text
                    }
                }
            }
            // The lines between rows, across the grid; they take no part in its sizing.
            Repeater {
                model: Math.max(0, table.rows.length - 1)
                delegate: Rectangle {
                    required property int index
                    x: grid.x
                    y: grid.y + (index + 1) * table.rowHeight
                    width: grid.width
                    height: 1
                    color: Theme.border
                }
            }
        }
    }
    Text {
        objectName: "tableFooter"
        visible: table.footer.length > 0
        text: table.footer
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.hint
    }
}
