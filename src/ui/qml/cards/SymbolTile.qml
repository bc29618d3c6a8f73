import QtQuick
import Brisel

// The card kit's square tile of one symbol: the symbol at 0.42 of the side in `tint`, centred on
// white, corner radius 0.28 of the side, with a hairline rim just inside it.
Rectangle {
    id: tile
    property string symbol
    property real size: 34
    property color tint: Theme.text
    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    radius: size * 0.28
    color: Theme.bg
    border.width: 1
    border.color: Theme.border
    Icon { objectName: "tileSymbol"; anchors.centerIn: parent; name: tile.symbol; size: tile.size * 0.42; color: tile.tint }
}
