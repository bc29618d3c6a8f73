import QtQuick
import Brisel

// The window's own line under a reply of a money turn: which reviews wait for approval, or that
// nothing waits and nothing was sent. It is drawn apart from the reply's text, in the app's voice,
// from the app's state; the text comes as it is.
Row {
    id: row
    property string text: ""
    spacing: 7
    Icon { name: "checkmark.shield"; size: 14; color: Theme.muted; y: 2 }
    Text {
        objectName: "moneyLineText"
        width: Math.max(0, row.width - 21)
        text: row.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(13)
        color: Theme.muted
    }
}
