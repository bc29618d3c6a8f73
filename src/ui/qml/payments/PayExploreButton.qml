import QtQuick
import Brisel

// The look of the explore entry's two buttons: 42 high, 14 in from each side, 13.5 medium text (or
// the `symbol` in an 18-wide frame) on white with a border; pressed, the hover fill and 98 %. The
// pointer alone changes nothing.
PressStyle {
    id: button
    property string symbol
    pressedScale: 0.98
    hoverEnabled: false
    leftPadding: 14
    rightPadding: 14
    implicitHeight: 42
    contentItem: Item {
        implicitWidth: button.symbol.length > 0 ? 18 : label.implicitWidth
        implicitHeight: label.implicitHeight
        Text {
            id: label
            visible: button.symbol.length === 0
            anchors.fill: parent
            text: button.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pointSize: Theme.pt(13.5)
            font.weight: Font.Medium
            color: Theme.text
            elide: Text.ElideRight
        }
        Icon {
            visible: button.symbol.length > 0
            anchors.centerIn: parent
            name: button.symbol
            size: 14
            color: Theme.text
        }
    }
    background: Rectangle {
        objectName: "exploreFill"
        radius: 11
        color: button.down ? Theme.hover : Theme.bg
        border.width: 1
        border.color: Theme.border
    }
}
