import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The small cross in a home card's top-trailing corner: "Hide" under the pointer; a click raises
// `hide` once, and the card's owner animates the change it causes.
ToolStyle {
    id: button
    signal hide()
    width: 20
    height: 20
    Accessible.name: "Hide"
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: "Hide"
    contentItem: Item {
        implicitWidth: 20
        implicitHeight: 20
        Icon { anchors.centerIn: parent; name: "xmark"; size: 9; font.weight: Font.DemiBold; color: Theme.faint }
    }
    onClicked: button.hide()
}
