import QtQuick
import Brisel

// A take-profit, stop-loss or other trigger order under a position: a coloured dot, the kind, the
// trigger price, its size when it has one of its own, and Cancel.
Item {
    id: row
    // {oid, kind, dotTone, price, size}
    property var order: ({})
    property bool cancelling: false
    signal cancelAsked()

    implicitHeight: Math.max(cancel.implicitHeight, kind.implicitHeight) + 8
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: Theme.tone(row.order.dotTone || "muted")
        }
        Text {
            id: kind
            anchors.verticalCenter: parent.verticalCenter
            text: row.order.kind || "Trigger"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        Text {
            objectName: "protectionPrice"
            anchors.verticalCenter: parent.verticalCenter
            text: row.order.price || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            font.weight: Font.Medium
            color: Theme.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: text.length > 0
            text: row.order.size || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.hint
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
