import QtQuick
import QtQuick.Controls.Basic
import Brisel

// One project of the grid: its symbol, name and description (one line each) and its chat count at
// the foot, on a rounded tile at least 150 high. A click opens it; the pointer over it lifts a soft
// shadow and dims the border. The context menu opens it, starts a new chat in it, renames or deletes
// it (the prompt and the question are the project actions').
PressStyle {
    id: tile
    property AppRoot app: null
    property string name
    property string symbol: "folder"
    property string desc
    // The count's text ("1 chat", "3 chats").
    property string chats
    readonly property bool hover: hovered

    signal open()

    objectName: "projectTile_" + name
    pressedScale: 0.98
    Accessible.name: name
    implicitHeight: Math.max(150, implicitContentHeight + topPadding + bottomPadding)
    onClicked: tile.open()
    contextMenu: menu

    // The shadow: black at 6 % while the pointer is over the tile, blurred about 12, 4 down.
    Repeater {
        model: 4
        delegate: Rectangle {
            required property int index
            readonly property real spread: 3 * (index + 1)
            x: -spread
            y: 4 - spread
            z: -1
            width: tile.width + 2 * spread
            height: tile.height + 2 * spread
            radius: 14 + spread
            color: Qt.rgba(0, 0, 0, 0.06 / 4 * (1 - index / 4))
            opacity: tile.hover ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.18); easing.type: Motion.easing(0.85) } }
        }
    }
    background: Rectangle {
        objectName: "tileSurface"
        radius: 14
        color: Theme.bg
        border.width: 1
        border.color: tile.hover ? Qt.rgba(Theme.faint.r, Theme.faint.g, Theme.faint.b, 0.5) : Theme.border
        Behavior on border.color { ColorAnimation { duration: Motion.duration(0.18) } }
    }
    leftPadding: 16
    rightPadding: 16
    topPadding: 16
    bottomPadding: 16
    contentItem: Item {
        implicitHeight: column.implicitHeight + 14 + countText.implicitHeight
        Column {
            id: column
            width: parent.width
            spacing: 14
            Icon {
                name: tile.symbol
                size: 16
                color: Theme.text
            }
            Column {
                width: parent.width
                spacing: 3
                Text {
                    objectName: "tileName"
                    width: parent.width
                    text: tile.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(14.5)
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Text {
                    objectName: "tileDesc"
                    width: parent.width
                    text: tile.desc
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted
                }
            }
        }
        Text {
            id: countText
            objectName: "tileChats"
            anchors.bottom: parent.bottom
            text: tile.chats
            font.pointSize: Theme.pt(12.5)
            color: Theme.hint
        }
    }

    PopupMenu {
        id: menu
        objectName: "tileMenu"
        PopupMenuItem { text: "Open"; symbol: "folder"; onTriggered: tile.open() }
        PopupMenuItem {
            text: "New chat in project"
            symbol: "square.and.pencil"
            onTriggered: if (tile.app) tile.app.model.newChatInProject(tile.name)
        }
        PopupMenuItem { text: "Rename"; symbol: "pencil"; onTriggered: actions.rename() }
        MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
        PopupMenuItem { text: "Delete"; symbol: "trash"; destructive: true; onTriggered: actions.remove() }
    }
    ProjectActions {
        id: actions
        objectName: "tileActions"
        app: tile.app
        project: tile.name
    }
}
