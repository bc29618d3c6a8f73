import QtQuick
import Brisel

// How many scheduled payments are due now, in any token, and how paying works. With `fill` the
// sentence sits at the bottom of the height the card is given.
CardSurface {
    id: card
    property bool fill: false
    property int dueCount: 0
    property string dueText

    implicitHeight: 18 + top.implicitHeight + 10 + sentence.implicitHeight + 18

    Column {
        id: top
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 10
        Text {
            text: "Status"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Text {
            objectName: "dueLine"
            text: card.dueText
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(14)
            font.weight: Font.Medium
            color: card.dueCount > 0 ? Theme.amber : Theme.text
        }
    }
    Text {
        id: sentence
        objectName: "statusSentence"
        x: 18
        y: card.fill ? Math.max(top.y + top.implicitHeight + 10, card.height - 18 - implicitHeight)
                     : top.y + top.implicitHeight + 10
        width: parent.width - 36
        text: "Scheduled payments show on your calendar. Open one and tap Pay now. Once it's sent, it moves to its next date."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12)
        color: Theme.hint
    }
}
