import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A pick-one field in the box look: the current choice (with its logo, then its symbol, when given)
// and an up-down chevron; a click opens the list of options. `current` is the chosen option's
// title; `options` are the titles in order, with optional `logos` and `symbols` beside them.
// Choosing raises `picked` with the index; the caller changes its own selection.
FieldBox {
    id: field
    property string current
    property string currentLogo
    property string currentSymbol
    property var options: []
    signal picked(int index)
    width: parent ? parent.width : implicitWidth
    Row {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 8
        LogoMark { visible: field.currentLogo.length > 0; name: field.currentLogo; size: 18; anchors.verticalCenter: parent.verticalCenter }
        Icon {
            visible: field.currentSymbol.length > 0
            name: field.currentSymbol
            size: 12
            color: Theme.muted
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "menuFieldTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x - 4 - chevron.width
            text: field.current
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(14)
            color: Theme.text
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Icon {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.up.chevron.down"
            size: 10
            font.weight: Font.DemiBold
            color: Theme.faint
        }
    }
    // Tab reaches it; Space or an arrow opens the list under it, where the arrows and Return pick.
    activeFocusOnTab: true
    focused: activeFocus
    Keys.onSpacePressed: menu.popup(field, 0, field.height + 4)
    Keys.onDownPressed: menu.popup(field, 0, field.height + 4)
    Keys.onUpPressed: menu.popup(field, 0, field.height + 4)
    TapHandler { onTapped: menu.popup() }
    PopupMenu {
        id: menu
        objectName: "menuFieldMenu"
        minimumWidth: Math.max(220, field.width)
        Repeater {
            model: field.options
            delegate: PopupMenuItem {
                required property string modelData
                required property int index
                text: modelData
                // The caller's choice is the mark; choosing asks it to change.
                marked: modelData === field.current
                onTriggered: field.picked(index)
            }
        }
    }
}
