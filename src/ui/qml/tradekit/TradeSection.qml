import QtQuick
import Brisel

// A titled block: a header row (the title in muted 13 points on the left, the `trailing` items on
// the right, at least 28 points high and 6 above the content), then the content, which fills the
// section's width. `topSpace` points of space above it all (an item's `top` is its anchor line).
Column {
    id: section
    property string title
    property real topSpace: 0
    property alias trailing: trail.data
    default property alias content: body.data

    topPadding: topSpace
    spacing: 0

    Item {
        width: section.width
        height: Math.max(28, trail.implicitHeight) + 6
        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -3
            text: section.title
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        Row {
            id: trail
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -3
            spacing: 8
        }
    }
    Column {
        id: body
        width: section.width
    }
}
