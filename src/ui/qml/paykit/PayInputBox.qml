import QtQuick
import QtQuick.Layouts
import Brisel

// The input-box look of the payments forms: exactly `boxHeight` high (40, or 44 for the transfer's
// recipient) whatever it holds, on white in a rounded rectangle of radius 10 with a 1-point border
// inside its edge. Its children form a row 12 in from each side, vertically centred.
Rectangle {
    id: box
    property real boxHeight: 40
    property alias spacing: row.spacing
    default property alias content: row.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth + 24
    implicitHeight: boxHeight
    height: boxHeight
    radius: 10
    color: Theme.bg
    border.width: 1
    border.color: Theme.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
    }
}
