import QtQuick
import Brisel

// One copyable address of a wallet: its networks' logos, the address's short form in a monospaced
// face and the copy symbol. The whole row takes clicks; the hover help names the whole address.
PressStyle {
    id: line
    property string name
    property string address
    property string shown
    property string help
    property var logos: []
    pressedScale: 1
    padding: 0
    Accessible.name: help
    contentItem: Row {
        spacing: 7
        ChainStack { logos: line.logos; size: 15; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: line.shown
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            font.family: "monospace"
            color: Theme.muted
        }
        Icon { name: "doc.on.doc"; size: 10.5; color: Theme.faint; anchors.verticalCenter: parent.verticalCenter }
    }
    background: Item {}
    Tip { visible: line.hovered; text: line.help }
}
