import QtQuick
import Brisel

// Recovery words in three columns, filled row by row, each numbered from 1 with the numbers lined
// up at their trailing edge. The words can only be read off the screen: no selection, no copy, no
// menu. `words` is the display list the sheet's state hands over while the words are shown.
Grid {
    id: grid
    property var words: []
    objectName: "phraseGrid"
    width: parent ? parent.width : implicitWidth
    columns: 3
    columnSpacing: 8
    rowSpacing: 8
    readonly property real cellWidth: Math.max(10, (width - 2 * columnSpacing) / 3)
    Repeater {
        model: grid.words
        delegate: Rectangle {
            required property string modelData
            required property int index
            objectName: "phraseCell"
            width: grid.cellWidth
            height: Math.max(number.implicitHeight, word.implicitHeight) + 20
            radius: 9
            color: Theme.subtle
            border.width: 1
            border.color: Theme.border
            Text {
                id: number
                objectName: "phraseNumber"
                x: 10
                width: 20
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: String(parent.index + 1)
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                font.family: Theme.monoFamily
                color: Theme.hint
            }
            Text {
                id: word
                objectName: "phraseWord"
                x: number.x + number.width + 8
                width: parent.width - x - 10
                anchors.verticalCenter: parent.verticalCenter
                text: parent.modelData
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(15)
                font.family: Theme.monoFamily
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: Theme.pt(12)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
