import QtQuick
import QtQuick.Templates as T
import Brisel

// A compact menu button that picks one value: it shows `currentTitle` (the owner's current value,
// listed or not) and opens a menu of `options` ({value, title}) with the current one checked.
// Picking raises `picked`; the owner decides whether the value changes.
T.AbstractButton {
    id: button
    property var options: []
    property var current
    property string currentTitle: ""
    readonly property alias menu: menu
    signal picked(var value)

    implicitWidth: line.implicitWidth + 24
    implicitHeight: 32
    hoverEnabled: true
    // Tab reaches it; a click leaves the keyboard where it was.
    focusPolicy: Qt.TabFocus
    Accessible.name: currentTitle
    onClicked: menu.popup(button, 0, button.height + 4)

    background: Rectangle {
        radius: 9
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
    }
    contentItem: Item {
        Row {
            id: line
            anchors.centerIn: parent
            spacing: 8
            Text {
                objectName: "valueMenuTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: button.currentTitle
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13)
                font.weight: Font.Medium
                color: Theme.text
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.up.chevron.down"
                size: 9
                font.weight: Font.DemiBold
                color: Theme.faint
            }
        }
    }

    PopupMenu {
        id: menu
        objectName: "valueMenu"
        minimumWidth: 140
    }
    Instantiator {
        model: button.options
        delegate: PopupMenuItem {
            required property var modelData
            objectName: "valueMenuItem:" + modelData.value
            text: modelData.title
            marked: modelData.value === button.current
            // Raised once the menu has closed: the owner may change the options, which remakes these rows.
            onTriggered: Qt.callLater(button.picked, modelData.value)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
    FocusRing {}
}
