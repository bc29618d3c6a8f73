import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The quiet button of secondary actions: a light surface with a hairline inside its edge. An
// optional symbol is drawn before the title.
Button {
    id: control
    property string symbol
    font.pixelSize: 13
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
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
                size: control.font.pixelSize + 1
                color: Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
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
    FocusRing {}
}
