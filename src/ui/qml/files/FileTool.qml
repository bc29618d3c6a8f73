import QtQuick
import Brisel

// A tool of the viewer's bar: an icon centred in a 30 by 30 square that takes a click anywhere in
// it, with its label as the tooltip and the accessible name.
PressStyle {
    id: tool
    property string symbol
    property string label

    Accessible.name: tool.label
    contentItem: Item {
        implicitWidth: 30
        implicitHeight: 30
        Icon { anchors.centerIn: parent; name: tool.symbol; size: 13.5; color: Theme.text }
    }
    Tip { visible: tool.hovered; text: tool.label }
}
