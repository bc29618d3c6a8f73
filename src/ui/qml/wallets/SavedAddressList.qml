import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Brisel

// The send form's saved addresses: the "Whitelist only" switch, the entries of the network's family
// (an entry on hold dimmed with its "24h hold" tag; a right click offers Remove), and "Add address".
// The switch only asks: the state turns it off after the owner check.
Column {
    id: list
    property SendSheetState state: null
    signal toggleWhitelist()
    spacing: 8

    SectionLabel {
        width: parent.width
        text: "Saved addresses"
        Row {
            spacing: 8
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Whitelist only"; font.pointSize: Theme.pt(12.5); color: Theme.muted }
            Switch {
                id: whitelistSwitch
                objectName: "whitelistSwitch"
                anchors.verticalCenter: parent.verticalCenter
                checkable: false
                checked: list.state.whitelistOnly
                enabled: !list.state.checkingOwner
                scale: 0.7
                padding: 0
                width: implicitWidth * 0.7
                height: implicitHeight * 0.7
                Accessible.name: "Whitelist only"
                onClicked: list.toggleWhitelist()
            }
        }
    }

    Text {
        objectName: "savedEmpty"
        visible: list.state.savedRows.length === 0
        text: list.state.savedEmptyText
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.hint
    }

    Repeater {
        model: list.state.savedRows
        delegate: SelectRow {
            id: row
            required property var modelData
            required property int index
            objectName: "savedRow"
            width: list.width
            text: modelData.label
            subtitle: modelData.subtitle
            mono: true
            on: modelData.on
            opacity: modelData.hold ? 0.65 : 1
            leading: Component { LogoMark { name: row.modelData.logo; size: 26 } }
            trailing: Component {
                Item {
                    implicitWidth: row.modelData.hold ? tag.implicitWidth : mark.implicitWidth
                    implicitHeight: row.modelData.hold ? tag.implicitHeight : mark.implicitHeight
                    width: implicitWidth
                    height: implicitHeight
                    PillTag { id: tag; visible: row.modelData.hold; text: "24h hold"; tint: Theme.amber }
                    Icon { id: mark; visible: !row.modelData.hold; name: "checkmark.shield.fill"; size: 14; color: Theme.green }
                }
            }
            onClicked: list.state.pick(index)
            contextMenu: removeMenu
            Menu {
                id: removeMenu
                objectName: "savedMenu"
                MenuItem { objectName: "removeSaved"; text: "Remove"; onTriggered: list.state.removeSaved(row.index) }
            }
        }
    }

    SelectRow {
        objectName: "addAddressRow"
        width: list.width
        text: "Add address"
        subtitle: "Save a label and address"
        leading: Component {
            Item {
                width: 26
                height: 26
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: Theme.border
                        strokeWidth: 1
                        fillColor: "transparent"
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [3, 2]
                        PathAngleArc { centerX: 13; centerY: 13; radiusX: 12.5; radiusY: 12.5; startAngle: 0; sweepAngle: 360 }
                    }
                }
                Icon { anchors.centerIn: parent; name: "plus"; size: 12; font.weight: Font.Medium; color: Theme.text }
            }
        }
        onClicked: list.state.openAdd()
    }
}
