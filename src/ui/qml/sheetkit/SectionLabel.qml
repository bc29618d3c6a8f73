import QtQuick
import Brisel

// The title line above a section, with an optional view (default property) at its trailing edge.
Item {
    id: label
    property string text
    default property alias trailing: end.data
    width: parent ? parent.width : implicitWidth
    implicitWidth: title.implicitWidth + 8 + end.childrenRect.width
    implicitHeight: Math.max(title.implicitHeight, end.childrenRect.height)
    Text {
        id: title
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        font.weight: Font.Medium
        color: Theme.muted
    }
    Item {
        id: end
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
