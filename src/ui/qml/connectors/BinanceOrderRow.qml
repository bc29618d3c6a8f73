import QtQuick
import Brisel

// One open order of the exchange account, with its Cancel button.
Item {
    id: row
    property string text
    signal cancelAsked()
    implicitHeight: cancel.implicitHeight

    Text {
        anchors.left: parent.left
        anchors.right: cancel.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13.5)
        color: Theme.text
        elide: Text.ElideRight
    }
    OutlineButton {
        id: cancel
        objectName: "cancelOrder"
        anchors.right: parent.right
        text: "Cancel"
        onClicked: row.cancelAsked()
    }
}
