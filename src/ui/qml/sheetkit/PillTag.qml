import QtQuick
import Brisel

// A small coloured tag on a capsule of its colour at 10 %, optionally led by a dot.
Rectangle {
    id: tag
    property string text
    property color tint: Theme.muted
    property bool dot: false
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Rectangle {
            visible: tag.dot
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: tag.tint
        }
        Text {
            text: tag.text
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(11.5)
            font.weight: Font.Medium
            color: tag.tint
        }
    }
}
