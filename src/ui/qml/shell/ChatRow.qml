import QtQuick
import QtQuick.Controls.Basic
import Brisel

// One saved chat in the sidebar: its title on one line, highlighted while it is the open chat. A
// secondary click offers "Open" and "Delete"; "Delete" only asks for the confirmation.
Item {
    id: chatRow
    property string chatID
    property string title
    property bool active: false
    property real indent: 0
    signal open()
    signal askDelete()

    implicitHeight: button.implicitHeight
    objectName: "chatRow-" + chatID

    SideRowButton {
        id: button
        objectName: "chatButton"
        x: chatRow.indent
        width: chatRow.width - chatRow.indent
        active: chatRow.active
        leftPadding: 10
        rightPadding: 10
        topPadding: 5
        bottomPadding: 5
        onClicked: chatRow.open()
        contentItem: Text {
            objectName: "chatTitle"
            text: chatRow.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            color: chatRow.active ? Theme.text : Theme.muted
        }
        ContextMenuArea { menu: chatMenu }
    }

    Menu {
        id: chatMenu
        objectName: "chatMenu"
        MenuRow { objectName: "openItem"; text: "Open"; symbol: "bubble.left"; onTriggered: chatRow.open() }
        MenuRow { objectName: "deleteItem"; text: "Delete"; symbol: "trash"; destructive: true; onTriggered: chatRow.askDelete() }
    }
}
