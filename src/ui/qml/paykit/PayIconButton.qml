import QtQuick
import Brisel

// A round icon-only button, 30 across: the symbol in the text colour on the hover fill under the
// pointer, muted on clear otherwise. `label` is what assistive technology reads; there is no tooltip.
PressStyle {
    id: button
    property string symbol
    property string label
    property bool hover: hovered
    Accessible.name: label
    contentItem: Rectangle {
        implicitWidth: 30
        implicitHeight: 30
        radius: 15
        color: button.hover ? Theme.hover : "transparent"
        Icon {
            anchors.centerIn: parent
            name: button.symbol
            size: 13
            font.weight: Font.DemiBold
            color: button.hover ? Theme.text : Theme.muted
        }
    }
}
