import QtQuick
import Brisel

// A Hyperliquid deposit stopped after its first leg: once its USDC landed on Arbitrum, a card that
// finishes it with one more transaction; while it may still travel, a short note; else nothing.
Item {
    id: row
    // "card", "note" or "".
    property string form
    property string text
    signal finish()
    visible: form.length > 0
    implicitHeight: form === "card" ? card.implicitHeight : form === "note" ? note.implicitHeight : 0

    Rectangle {
        id: card
        objectName: "unfinishedCard"
        visible: row.form === "card"
        width: row.width
        implicitHeight: cardColumn.implicitHeight + 24
        radius: 14
        color: Theme.subtle
        border.width: 1
        border.color: Theme.border
        Column {
            id: cardColumn
            x: 12
            y: 12
            width: card.width - 24
            spacing: 8
            Text {
                text: "Finish your Hyperliquid deposit"
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "unfinishedText"
                width: parent.width
                text: row.text
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            OutlineButton {
                objectName: "finishDeposit"
                text: "Finish deposit"
                onClicked: row.finish()
            }
        }
    }
    NoteBox {
        id: note
        objectName: "unfinishedNote"
        visible: row.form === "note"
        width: row.width
        symbol: "clock"
        tint: Theme.muted
        text: "Your last deposit is still on its way to Arbitrum. Once it lands, you can finish it here."
    }
}
