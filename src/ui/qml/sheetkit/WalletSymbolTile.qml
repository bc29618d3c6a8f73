import QtQuick
import Brisel

// A square tile with a symbol in `tint` on white, corner radius 0.28 of its size, with a hairline rim.
Rectangle {
    id: tile
    property string symbol
    property real size: 36
    property color tint: Theme.text
    width: size
    height: size
    radius: size * 0.28
    color: Theme.bg
    border.width: 1
    border.color: Theme.border
    Icon { anchors.centerIn: parent; name: tile.symbol; size: tile.size * 0.42; color: tile.tint }
}
