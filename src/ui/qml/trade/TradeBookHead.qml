import QtQuick
import Brisel

// The column titles of the book and trades lists, equal shares of the width: the first leading,
// the others trailing.
Row {
    id: head
    property var titles: []
    leftPadding: 6
    rightPadding: 6
    topPadding: 3
    bottomPadding: 3
    Repeater {
        model: head.titles
        Text {
            required property string modelData
            required property int index
            width: (head.width - 12) / Math.max(1, head.titles.length)
            horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
            text: modelData
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(11.5)
            color: Theme.hint
        }
    }
}
