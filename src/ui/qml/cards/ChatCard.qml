import QtQuick
import Brisel

// The card chrome: an optional head row, the content, and an optional foot under a divider, on the
// card surface. A card has a head when `hasHead` is set (even when what the head holds draws nothing)
// and a foot when `hasFoot` is set; the slots take the views given to `head`, `content` and `foot`.
CardSurface {
    id: card
    property bool hasHead: false
    property bool hasFoot: false
    property alias head: headRow.data
    property alias foot: footRow.data
    default property alias body: contentBox.data
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: card.width
        Item {
            visible: card.hasHead
            width: parent.width
            height: visible ? headRow.implicitHeight + 14 + 4 : 0
            Row {
                id: headRow
                x: 16
                y: 14
                spacing: 10
                width: parent.width - 32
            }
        }
        Item {
            width: parent.width
            height: contentBox.childrenRect.height + 24
            Item {
                id: contentBox
                x: 16
                y: 12
                width: parent.width - 32
                height: childrenRect.height
            }
        }
        Rectangle { visible: card.hasFoot; width: parent.width; height: visible ? 1 : 0; color: Theme.border }
        Item {
            visible: card.hasFoot
            width: parent.width
            height: visible ? footRow.implicitHeight + 24 : 0
            Row {
                id: footRow
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 12
                spacing: 8
            }
        }
    }
}
