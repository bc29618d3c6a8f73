import QtQuick
import Brisel

// One activity row, from plain values: the kind's icon on its circle with the network's badge, the
// title over the detail line, and on the right the signed amount with the status under it when the
// event is not confirmed. A tap asks `tapped` once; what it opens is the owner's choice.
RowButtonStyle {
    id: row
    property string what
    property string detailLine
    property string amountText
    property string symbol: "doc.text"
    property string badge
    property string status
    property bool incoming: false
    property bool statusFailed: false
    signal tapped()

    implicitHeight: Math.max(32, texts.implicitHeight, amounts.implicitHeight) + 20
    onClicked: row.tapped()

    contentItem: Item {
        implicitHeight: row.implicitHeight
        Rectangle {
            id: circle
            objectName: "kindCircle"
            width: 32
            height: 32
            radius: 16
            anchors.verticalCenter: parent.verticalCenter
            color: row.incoming ? Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.12) : Theme.hover
            Icon {
                objectName: "kindIcon"
                anchors.centerIn: parent
                name: row.symbol
                size: 12
                font.weight: Font.DemiBold
                color: row.incoming ? Theme.green : Theme.muted
            }
            Rectangle {
                objectName: "networkBadge"
                visible: row.badge.length > 0
                width: 16
                height: 16
                radius: 8
                color: Theme.bg
                // On the circle's bottom-trailing corner, moved 3 points right and down past it.
                x: parent.width - width + 3
                y: parent.height - height + 3
                LogoMark { anchors.centerIn: parent; name: row.badge; size: 14 }
            }
        }
        Column {
            id: texts
            anchors.left: circle.right
            anchors.leftMargin: 12
            anchors.right: amounts.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "rowTitle"
                width: parent.width
                text: row.what
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "rowDetail"
                width: parent.width
                text: row.detailLine
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Column {
            id: amounts
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "rowAmount"
                anchors.right: parent.right
                text: row.amountText
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                color: row.incoming ? Theme.green : Theme.text
                maximumLineCount: 1
            }
            Text {
                objectName: "rowStatus"
                anchors.right: parent.right
                visible: row.status.length > 0
                text: row.status
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(11.5)
                color: row.statusFailed ? Theme.red : Theme.amber
                maximumLineCount: 1
            }
        }
    }
}
