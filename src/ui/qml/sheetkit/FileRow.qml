import QtQuick
import QtQuick.Controls.Basic
import Brisel

// One file of the library: its kind's tile, the name over the details line (kind, size, project),
// and when it was added. A click opens it; the context menu opens it, asks Brisel about it (only for
// a file whose text Brisel can read) or deletes it. Takes the row's values and says what was asked.
RowButtonStyle {
    id: row
    property string name
    property string details
    property string when
    property string symbol: "doc"
    property bool readable: false

    signal open()
    signal ask()
    signal remove()

    objectName: "fileRow"
    onClicked: row.open()
    contextMenu: menu
    Accessible.name: row.name

    contentItem: Item {
        implicitHeight: line.implicitHeight + 20
        Row {
            id: line
            y: 10
            width: parent.width
            spacing: 12
            WalletSymbolTile {
                anchors.verticalCenter: parent.verticalCenter
                size: 34
                tint: Theme.text
                symbol: row.symbol
            }
            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, line.width - x - Math.max(8, whenText.implicitWidth + 8))
                spacing: 2
                Text {
                    objectName: "fileName"
                    width: parent.width
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Text {
                    objectName: "fileDetails"
                    width: parent.width
                    text: row.details
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted
                }
            }
        }
        Text {
            id: whenText
            objectName: "fileWhen"
            anchors.right: parent.right
            anchors.verticalCenter: line.verticalCenter
            text: row.when
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.hint
        }
    }


    PopupMenu {
        id: menu
        objectName: "fileMenu"
        PopupMenuItem { objectName: "openItem"; text: "Open"; onTriggered: row.open() }
        PopupMenuItem {
            objectName: "askItem"
            visible: row.readable
            height: visible ? implicitHeight : 0
            text: "Ask Brisel about it"
            onTriggered: row.ask()
        }
        MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
        PopupMenuItem { objectName: "deleteItem"; text: "Delete"; destructive: true; onTriggered: row.remove() }
    }
}
