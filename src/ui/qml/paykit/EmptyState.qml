import QtQuick
import Brisel

// The block where a list has nothing in it: a light symbol, the title, an optional text (centred, at
// most 380 wide, never cut short) and the action views, 8 apart and centred across the full width,
// with 52 above and below. The action gets 8 more above it. Texts are drawn as plain text.
//
//   EmptyState { symbol: "calendar"; title: "No payments yet"; text: "…"; BlackButton { text: "Schedule" } }
Item {
    id: empty
    property string symbol
    property string title
    // Empty: no text line.
    property string text
    default property alias action: actionRow.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 104

    Column {
        id: column
        y: 52
        width: parent.width
        spacing: 8
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: mark.implicitWidth
            implicitHeight: mark.implicitHeight + 4
            Icon {
                id: mark
                objectName: "emptySymbol"
                name: empty.symbol
                size: 26
                font.weight: Font.Light
                color: Theme.faint
            }
        }
        Text {
            objectName: "emptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: empty.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(15)
            font.weight: Font.Medium
            color: Theme.text
        }
        Text {
            objectName: "emptyText"
            visible: empty.text.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, 380, parent.width)
            text: empty.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        Item {
            objectName: "emptyAction"
            visible: actionRow.children.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: actionRow.implicitWidth
            implicitHeight: actionRow.implicitHeight + 8
            Row {
                id: actionRow
                y: 8
            }
        }
    }
}
