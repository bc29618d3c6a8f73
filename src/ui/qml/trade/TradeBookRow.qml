import QtQuick
import Brisel

// One level of the book: its price (red for an ask, green for a bid) and size, over a soft depth
// bar drawn from the trailing edge to `fraction` of the width.
Item {
    id: row
    property string price
    property string size
    property real fraction: 0
    property bool sell: false

    implicitHeight: priceText.implicitHeight + 6
    Rectangle {
        objectName: "depthBar"
        anchors.right: parent.right
        y: 1
        height: parent.height - 2
        width: parent.width * Math.max(0, Math.min(1, row.fraction))
        radius: 2
        color: row.sell ? TradeColor.redSoft : TradeColor.greenSoft
    }
    Text {
        id: priceText
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        text: row.price
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: row.sell ? Theme.red : Theme.green
    }
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: row.size
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.text
    }
}
