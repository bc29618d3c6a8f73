import QtQuick
import Brisel

// One label of a Solana token's audit, or any label the spot screens give it ("Unverified"): the
// text on one line, red when `serious`, else amber, on a capsule of the same colour at 9 % opacity.
Item {
    id: tag
    property string text: ""
    property bool serious: false

    readonly property color tint: serious ? Theme.red : Theme.amber

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(tag.tint.r, tag.tint.g, tag.tint.b, 0.09)
    }
    Text {
        id: label
        x: 6
        y: 2
        text: tag.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        color: tag.tint
        font.pointSize: Theme.pt(11)
        font.weight: Font.Medium
    }
}
