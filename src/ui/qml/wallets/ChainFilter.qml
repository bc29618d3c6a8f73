import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The network filter: a capsule naming the chosen network (or "All networks" over the first four
// main networks' logos) that opens a menu of every network. The owner keeps the choice: it binds
// `chainID` ("" for all networks) and sets it from `chosen`, which tells only of a different choice.
PressStyle {
    id: filter
    property string chainID: ""
    readonly property alias menu: menu
    signal chosen(string chainID)

    pressedScale: 1
    implicitHeight: 30
    implicitWidth: face.implicitWidth + 20
    Accessible.name: qsTr("Network")
    onClicked: menu.popup(width - menu.width, height + 4)

    function choose(id) { if (id !== filter.chainID) filter.chosen(id) }

    ChainFilterState { id: table; chainID: filter.chainID }

    background: Rectangle {
        radius: height / 2
        color: Theme.subtle
        border.width: 1
        border.color: Theme.border
    }
    contentItem: Item {
        implicitWidth: face.implicitWidth
        implicitHeight: 30
        Row {
            id: face
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            LogoMark {
                objectName: "filterLogo"
                visible: table.logo.length > 0
                name: table.logo
                size: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            ChainStack {
                objectName: "filterAllLogos"
                visible: table.logo.length === 0
                logos: table.allLogos
                size: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "filterName"
                text: table.name
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                font.weight: Font.Medium
                color: Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
            Icon {
                name: "chevron.down"
                size: 9
                font.weight: Font.DemiBold
                color: Theme.muted
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    PopupMenu {
        id: menu
        objectName: "networkMenu"
        title: qsTr("Network")
        PopupMenuItem {
            objectName: "allNetworks"
            text: qsTr("All networks")
            marked: filter.chainID === ""
            onTriggered: filter.choose("")
        }
        MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
    }
    Instantiator {
        model: table.chains
        delegate: PopupMenuItem {
            required property var modelData
            objectName: "network-" + modelData.id
            text: modelData.name
            marked: filter.chainID === modelData.id
            onTriggered: filter.choose(modelData.id)
        }
        onObjectAdded: (index, object) => menu.insertItem(index + 2, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
