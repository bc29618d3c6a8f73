import QtQuick
import Brisel

// A dapp's "Open" button (in Brisel's browser) and the button that opens its site in the desktop's
// browser; nothing for a dapp without a site. `block`: "Open" fills the width (cards).
Row {
    id: buttons
    property var dapp: ({})
    property bool block: false
    property string outsideText
    property string outsideLabel
    signal open()
    signal openOutside()

    readonly property bool hasSite: (dapp.url || "").length > 0
    visible: hasSite
    spacing: 6

    PressStyle {
        id: openButton
        objectName: "openDapp"
        width: buttons.block ? buttons.width - 36 : Math.max(64, implicitWidth)
        implicitHeight: 30
        leftPadding: buttons.block ? 0 : 10
        rightPadding: buttons.block ? 0 : 10
        Accessible.name: "Open " + (buttons.dapp.name || "") + " in Brisel"
        contentItem: Text {
            text: "Open"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pointSize: Theme.pt(13)
            font.weight: Font.Medium
            color: Theme.text
        }
        background: Rectangle { radius: 9; color: Theme.bg; border.width: 1; border.color: Theme.border }
        onClicked: buttons.open()
    }
    PressStyle {
        id: outside
        objectName: "openOutside"
        implicitWidth: 30
        implicitHeight: 30
        hoverEnabled: true
        Accessible.name: buttons.outsideLabel
        contentItem: Item {
            Icon { anchors.centerIn: parent; name: "safari"; size: 13; font.weight: Font.Medium; color: Theme.muted }
        }
        background: Rectangle { radius: 9; color: Theme.bg; border.width: 1; border.color: Theme.border }
        Tip { visible: outside.hovered; text: buttons.outsideText }
        onClicked: buttons.openOutside()
    }
}
