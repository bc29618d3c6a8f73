import QtQuick
import Brisel

// Where a reply's card is drawn. The card renderer takes this place; until then the card shows as
// a quiet box naming its kind, so a reply with a card never looks empty.
Rectangle {
    id: slot
    objectName: "cardSlot"
    property var card: ({})

    implicitHeight: label.implicitHeight + 28
    radius: 14
    color: Theme.bg
    border.width: 1
    border.color: Theme.border
    Text {
        id: label
        x: 14
        y: 14
        width: parent.width - 28
        text: slot.card.kind || ""
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
        elide: Text.ElideRight
    }
}
