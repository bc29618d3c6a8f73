import QtQuick
import Brisel

// A note under a field in 12: an optional symbol before the text, both in `color`; the text wraps.
Row {
    id: line
    property string symbol
    property string text
    property color color: Theme.muted

    width: parent ? parent.width : implicitWidth
    spacing: 5
    Icon {
        visible: line.symbol.length > 0
        anchors.verticalCenter: noteText.lineCount > 1 ? undefined : parent.verticalCenter
        name: line.symbol
        size: 13
        color: line.color
    }
    Text {
        id: noteText
        objectName: "noteText"
        width: parent.width - (line.symbol.length > 0 ? 18 : 0)
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12)
        color: line.color
    }
}
