import QtQuick
import Brisel

// Where a reply's card is drawn. The card renderers take this place as they are built; a kind
// without one draws nothing (its kind is the records' own name, not a text for the user), and the
// slot takes no room.
Item {
    id: slot
    objectName: "cardSlot"
    property var card: ({})
    // Whether a renderer draws this card's kind; none does yet.
    readonly property bool drawn: false

    visible: drawn
    implicitHeight: 0
}
