import QtQuick
import QtQuick.Templates as T
import Brisel

// The plain button of cards and action rows: dark label on white with a hairline, the hover colour
// and a slight shrink while pressed, faded when disabled. With a symbol it shows the symbol before
// the label (or alone when there is no label); a symbol without a glyph is left out.
T.Button {
    id: control
    property string symbol
    property real symbolSize: 14

    font.pixelSize: 13
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.5
    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Icon {
                visible: control.symbol.length > 0 && Ui.hasGlyph(control.symbol)
                name: visible ? control.symbol : ""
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
    FocusRing {}
}
