import QtQuick
import Brisel

// The prompt chips under the composer, in one row: centred in the regular layout; in the compact
// layout the row scrolls sideways without a bar, under the page's side margins up to the window's
// edges, its first and last chip still in line with the page's content. A tap raises `send` with
// the chip's index.
Item {
    id: chips
    // [{title, prompt}]
    property var chips: []
    property bool compact: false
    // The page's side margin that the compact row reaches under.
    property real margin: 16
    signal send(int index)
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    height: implicitHeight

    Flickable {
        id: scroller
        objectName: "chipScroller"
        x: chips.compact ? -chips.margin : 0
        width: chips.compact ? chips.width + 2 * chips.margin : chips.width
        height: row.implicitHeight
        contentWidth: chips.compact ? row.implicitWidth + 2 * chips.margin : width
        contentHeight: height
        interactive: chips.compact && contentWidth > width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: chips.compact
        Row {
            id: row
            x: chips.compact ? chips.margin : Math.max(0, (scroller.width - implicitWidth) / 2)
            spacing: 8
            Repeater {
                model: chips.chips
                ChipStyle {
                    required property var modelData
                    required property int index
                    objectName: "chip" + index
                    text: modelData.title
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    onClicked: chips.send(index)
                }
            }
        }
    }
}
