import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// One scheduled payment: its logo, payee and detail line, the amount and when it falls due (amber
// when paused or overdue), dimmed while paused. A click opens it; the context menu offers Pay now
// (not while paused; off unless it can be paid), Pause or Resume, Edit and Delete.
PayRowStyle {
    id: row
    property bool first: false
    property string payee
    property string detail
    property string amountText
    property string whenText
    property bool paused: false
    property bool late: false
    property bool payable: false
    // The context menu, made the first time it opens.
    readonly property PopupMenu menu: contextMenu
    signal opened()
    signal payNow()
    signal togglePause()
    signal remove()

    topPadding: 11
    bottomPadding: 11
    onClicked: row.opened()

    PayLine { shown: !row.first }

    contentItem: RowLayout {
        spacing: 12
        opacity: row.paused ? 0.6 : 1
        PayLogo { name: row.payee; size: 32 }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "rowPayee"
                width: parent.width
                text: row.payee
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "rowDetail"
                width: parent.width
                text: row.detail
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Column {
            Layout.leftMargin: 8
            spacing: 2
            Text {
                objectName: "rowAmount"
                anchors.right: parent.right
                text: row.amountText
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                color: Theme.text
            }
            Text {
                objectName: "rowWhen"
                anchors.right: parent.right
                text: row.whenText
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: row.late ? Theme.amber : Theme.faint
            }
        }
    }

    contextMenuSource: menuComponent
    // Opens the context menu where the pointer is.
    function openMenu() { row.openContextMenu() }
    Component {
        id: menuComponent
        PopupMenu {
            objectName: "rowMenu"
            PopupMenuItem {
                objectName: "menuPayNow"
                visible: !row.paused
                height: visible ? implicitHeight : 0
                text: "Pay now"
                enabled: row.payable
                onTriggered: row.payNow()
            }
            PopupMenuItem {
                objectName: "menuPause"
                text: row.paused ? "Resume" : "Pause"
                onTriggered: row.togglePause()
            }
            PopupMenuItem {
                objectName: "menuEdit"
                text: "Edit"
                onTriggered: row.opened()
            }
            MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
            PopupMenuItem {
                objectName: "menuDelete"
                text: "Delete"
                destructive: true
                onTriggered: row.remove()
            }
        }
    }
}
