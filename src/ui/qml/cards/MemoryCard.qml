import QtQuick
import Brisel

// A memory note just saved, under the notes file's name, with a button to the memory notes.
ChatCard {
    id: card
    objectName: "memoryCard"
    property var value
    // The button asks for the memory notes.
    signal memoryAsked()
    hasHead: true
    head: Item {
        width: card.width - 32
        height: Math.max(viewMemory.implicitHeight, name.implicitHeight)
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Icon { name: "book.closed"; size: 13; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
            Text {
                id: name
                anchors.verticalCenter: parent.verticalCenter
                text: "brisel.md"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                color: Theme.text
            }
        }
        PlainCardButton {
            id: viewMemory
            objectName: "viewMemory"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "View memory"
            onClicked: card.memoryAsked()
        }
    }
    Rectangle {
        width: parent.width
        height: note.implicitHeight + 20
        radius: 10
        color: Theme.subtle
        border.width: 1
        border.color: Theme.border
        Text {
            id: note
            x: 14
            y: 10
            width: parent.width - 28
            textFormat: Text.StyledText
            text: "<font color=\"" + Theme.green + "\">+ </font>" + Ui.escaped(card.value.text)
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(12.5)
            color: Theme.text
        }
    }
}
