import QtQuick
import Brisel

// The app's card surface: a white rounded panel (radius 14) under the caller's content and, over it,
// a 1-point rim in the border colour drawn inside the edge, so the rim stays whole within the bounds
// and content that touches the edge lies under it. No padding of its own: callers pad first.
Item {
    id: card
    default property alias content: holder.data
    readonly property real radius: 14
    Rectangle { anchors.fill: parent; radius: card.radius; color: Theme.bg }
    Item { id: holder; anchors.fill: parent }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }
}
