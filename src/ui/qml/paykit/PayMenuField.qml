import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// A pop-up menu that looks like an input: the text of the option whose value is `selection` (none
// when no option has it) and an up-down chevron in the 40-high box; a click anywhere on the box opens
// one item per option, the current one with a checkmark. `options` is a list of [value, text] pairs;
// choosing raises `selected` with the value, and the caller changes its selection.
PayInputBox {
    id: field
    property var options: []
    property var selection
    readonly property int current: options.findIndex(option => option[0] === selection)
    signal selected(var value)

    Text {
        objectName: "menuFace"
        Layout.fillWidth: true
        text: field.current >= 0 ? field.options[field.current][1] : ""
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(14)
        color: Theme.text
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Icon {
        Layout.leftMargin: -2
        name: "chevron.up.chevron.down"
        size: 10
        font.weight: Font.DemiBold
        color: Theme.faint
    }
    // Tab reaches it; Space or an arrow opens the list under it.
    activeFocusOnTab: true
    Keys.onSpacePressed: menu.popup(field, 0, field.height + 4)
    Keys.onDownPressed: menu.popup(field, 0, field.height + 4)
    Keys.onUpPressed: menu.popup(field, 0, field.height + 4)
    border.color: activeFocus ? Theme.accent : Theme.border
    border.width: activeFocus ? 2 : 1
    TapHandler { onTapped: menu.popup(field, 0, field.height + 4) }
    PopupMenu {
        id: menu
        objectName: "menuFieldMenu"
        minimumWidth: Math.max(220, field.width)
        Repeater {
            model: field.options
            delegate: PopupMenuItem {
                required property var modelData
                required property int index
                text: modelData[1]
                // The owner's selection is the mark; choosing asks it to change.
                marked: index === field.current
                onTriggered: field.selected(modelData[0])
            }
        }
    }
}
