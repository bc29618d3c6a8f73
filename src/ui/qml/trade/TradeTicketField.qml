import QtQuick
import Brisel

// A titled price field of the ticket: the title in its colour over a boxed field 40 points high.
Column {
    id: box
    property string title
    property color tone: Theme.muted
    property string text
    property string placeholder
    property string fieldName
    signal edited(string text)

    spacing: 6
    Text {
        text: box.title
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: box.tone
    }
    TradeField {
        objectName: box.fieldName
        width: box.width
        fieldHeight: 40
        text: box.text
        placeholderText: box.placeholder
        onTextEdited: box.edited(text)
    }
}
