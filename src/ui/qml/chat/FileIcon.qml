import QtQuick
import Brisel

// The tile of a file's kind: a symbol and its tint on a white rounded square with a hairline.
Rectangle {
    id: tile
    property string kind: "doc"
    property real size: 28
    readonly property bool table: kind === "csv" || kind === "sheet"

    width: size
    height: size
    radius: 0.28 * size
    color: Theme.bg
    border.width: 1
    border.color: Theme.border
    Icon {
        anchors.centerIn: parent
        name: tile.table ? "tablecells" : tile.kind === "chart" ? "photo"
            : tile.kind === "code" ? "chevron.left.forwardslash.chevron.right" : "doc.text"
        size: 0.42 * tile.size * 1.25
        color: tile.table ? Theme.green : Theme.text
    }
}
