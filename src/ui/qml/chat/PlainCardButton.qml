import QtQuick
import QtQuick.Templates as T
import Brisel

// The secondary button of cards and action rows: dark label on white with a hairline, the hover
// colour and a slight shrink while pressed. An optional symbol is drawn before the title.
T.Button {
    id: control
    property string symbol

    font.pointSize: Theme.pt(13)
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    contentItem: Row {
        spacing: 6
        Icon {
            visible: control.symbol.length > 0 && Ui.hasGlyph(control.symbol)
            name: visible ? control.symbol : ""
            size: 14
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
    background: Rectangle {
        radius: 9
        color: control.down ? Theme.hover : Theme.bg
        border.width: 1
        border.color: Theme.border
    }
}
