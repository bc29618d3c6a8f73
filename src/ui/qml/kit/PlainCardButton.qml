import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The plain button of cards: dark label on white with a hairline, grey while pressed. With a symbol
// it shows the symbol before the label (or alone when there is no label).
Button {
    id: control
    property string symbol
    property real symbolSize: 13
    font.pixelSize: 13
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    scale: control.down ? 0.97 : 1
    opacity: enabled ? 1 : 0.5
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
        id: label
        anchors.centerIn: parent
        spacing: 6
        Icon {
            visible: control.symbol.length > 0
            name: control.symbol
            size: control.symbolSize
            color: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: control.text.length > 0
            text: control.text
            font: control.font
            color: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        }
    }
    background: Rectangle {
        radius: 9
        color: control.down ? Theme.hover : Theme.bg
        border.width: 1
        border.color: Theme.border
    }
}
