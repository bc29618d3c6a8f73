import QtQuick
import Brisel

// Where a reply's card is drawn: the card's own view, at the width the message gives it.
CardView {
    objectName: "cardSlot"
}
