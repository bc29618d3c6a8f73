import QtQuick
import QtQuick.Templates as T
import Brisel

// The DeFi list's network chooser: the chosen network's name and a chevron on a soft rounded
// button, opening a menu titled `title` of `options` ({value, title}) with the chosen one checked.
// Picking raises `picked`; the owner changes the selection.
T.AbstractButton {
    id: button
    property var options: []
    property string selection
    property string label
    property string title
    readonly property alias menu: menu
    signal picked(string value)

    implicitWidth: line.implicitWidth + 20
    implicitHeight: line.implicitHeight + 14
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: label
    onClicked: menu.popup(button, 0, button.height + 4)

    background: Rectangle {
        radius: 9
        color: Theme.hover
    }
    contentItem: Item {
        Row {
            id: line
            anchors.centerIn: parent
            spacing: 5
            Text {
                objectName: "networkMenuLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                font.weight: Font.Medium
                color: Theme.text
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 10
                font.weight: Font.DemiBold
                color: Theme.text
            }
        }
    }

    PopupMenu {
        id: menu
        objectName: "networkMenu"
        minimumWidth: 180
        Text {
            leftPadding: 10
            topPadding: 4
            bottomPadding: 4
            text: button.title
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(11.5)
            font.weight: Font.Medium
            color: Theme.hint
        }
    }
    Instantiator {
        model: button.options
        delegate: PopupMenuItem {
            required property var modelData
            objectName: "networkMenuItem:" + modelData.value
            text: modelData.title
            marked: modelData.value === button.selection
            // Raised once the menu has closed, as the value menus do.
            onTriggered: Qt.callLater(button.picked, modelData.value)
        }
        onObjectAdded: (index, object) => menu.insertItem(index + 1, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
    FocusRing {}
}
