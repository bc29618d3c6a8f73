import QtQuick
import Brisel

// One open order: the market's logo (with `showLogo`), what it is over where it rests or triggers,
// and Cancel.
Item {
    id: row
    // {oid, coin, logoKey, title, detail}
    property var order: ({})
    property bool showLogo: false
    property bool cancelling: false
    signal cancelAsked()

    implicitHeight: Math.max(texts.implicitHeight, row.showLogo ? 30 : 0, cancel.implicitHeight) + (row.showLogo ? 22 : 14)
    MarketLogo {
        id: logo
        visible: row.showLogo
        anchors.verticalCenter: parent.verticalCenter
        size: 30
        key: row.order.logoKey || ""
        name: row.order.coin || ""
    }
    Column {
        id: texts
        x: row.showLogo ? logo.width + 12 : 0
        width: row.width - x - cancel.width - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "orderTitle"
            width: parent.width
            elide: Text.ElideRight
            text: row.order.title || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(14)
            font.weight: Font.Medium
            color: Theme.text
        }
        Text {
            objectName: "orderDetail"
            width: parent.width
            elide: Text.ElideRight
            text: row.order.detail || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
    }
    PerpCancelButton {
        id: cancel
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        cancelling: row.cancelling
        onClicked: row.cancelAsked()
    }
}
