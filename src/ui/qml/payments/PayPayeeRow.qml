import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// One saved payee: its logo, name, full address (shortened in the middle when it does not fit) and,
// while its address still waits in the wallet, the hours left. A click edits it; the context menu
// schedules a payment to it, copies its address, edits or deletes it.
PayRowStyle {
    id: row
    property bool first: false
    property string name
    property string addr
    property string holdText
    // The context menu, made the first time it opens.
    readonly property PopupMenu menu: contextMenu
    signal opened()
    signal schedule()
    signal copyAddress()
    signal remove()

    topPadding: 11
    bottomPadding: 11
    onClicked: row.opened()

    PayLine { shown: !row.first }

    contentItem: RowLayout {
        spacing: 12
        PayLogo { name: row.name; size: 32 }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "rowName"
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "rowAddr"
                width: parent.width
                text: row.addr
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pointSize: Theme.pt(12)
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
            Text {
                objectName: "rowHold"
                visible: row.holdText.length > 0
                width: parent.width
                text: row.holdText
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.amber
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Icon {
            Layout.leftMargin: 8
            name: "chevron.right"
            size: 11
            font.weight: Font.DemiBold
            color: Theme.faint
        }
    }

    contextMenuSource: menuComponent
    // Opens the context menu where the pointer is.
    function openMenu() { row.openContextMenu() }
    Component {
        id: menuComponent
        PopupMenu {
            objectName: "rowMenu"
            PopupMenuItem { objectName: "menuSchedule"; text: "Schedule a payment"; onTriggered: row.schedule() }
            PopupMenuItem { objectName: "menuCopy"; text: "Copy address"; onTriggered: row.copyAddress() }
            PopupMenuItem { objectName: "menuEdit"; text: "Edit"; onTriggered: row.opened() }
            MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
            PopupMenuItem { objectName: "menuDelete"; text: "Delete"; destructive: true; onTriggered: row.remove() }
        }
    }
}
