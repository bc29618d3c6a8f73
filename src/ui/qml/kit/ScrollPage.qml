import QtQuick
import Brisel

// The scrolling frame of a workspace page: the content in a column at most `maxWidth` wide, centred
// in the page area with the page margins outside it (16 points at each side and 12 on top in the
// compact layout, 32 and 36 otherwise, 48 below in both), inside the thin scroll view.
ThinScrollView {
    id: page
    property real maxWidth: 720
    property bool compact: false
    // The content, laid out from the column's leading edge; give it the column's width.
    default property alias pageContent: column.data
    readonly property real sideMargin: compact ? 16 : 32
    readonly property real topMargin: compact ? 12 : 36
    readonly property real bottomMargin: 48
    readonly property alias column: column

    content: Item {
        width: page.width
        implicitHeight: page.topMargin + column.height + page.bottomMargin
        Item {
            id: column
            x: page.sideMargin + Math.max(0, (page.width - 2 * page.sideMargin - width) / 2)
            y: page.topMargin
            width: Math.max(0, Math.min(page.maxWidth, page.width - 2 * page.sideMargin))
            height: childrenRect.height
        }
    }
}
