import QtQuick
import Brisel

// The block of one timed item in a day column: the title (two lines when the block's natural height
// is above 52 points), the start time when it is above 30, on the item's colour at 12 % (20 % under
// the pointer) with a 3-point bar of the full colour; a done item's is struck through at half
// opacity. A click opens the item; a secondary click shows the item menu. Its values are the roles
// of a day column's blocks (CalDayBlocks), each taken on its own, so that a change of one touches
// only what shows it; the item's own values are asked for (`itemValues`) only when a click or the
// menu needs them.
PressStyle {
    id: block
    property AppRoot app: null
    property var itemValues: () => ({})
    required property string title
    required property string timeText
    required property bool showsTime
    required property bool twoLines
    required property bool done
    required property string itemColor
    readonly property color tint: itemColor !== "" ? itemColor : Theme.text
    signal open()

    objectName: "calEventBlock"
    opacity: done ? 0.5 : 1
    clip: true
    Accessible.name: title
    onClicked: block.open()

    contentItem: Item {
        Column {
            x: 7
            y: 3
            width: parent.width - 14
            spacing: 1
            Text {
                objectName: "blockTitle"
                width: parent.width
                text: block.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: block.twoLines ? 2 : 1
                font.pointSize: Theme.pt(12)
                font.weight: Font.Medium
                font.strikeout: block.done
                color: Theme.text
            }
            Text {
                objectName: "blockTime"
                visible: block.showsTime
                text: block.timeText
                font.pointSize: Theme.pt(11)
                color: Theme.muted
            }
        }
    }
    background: Rectangle {
        radius: 7
        color: Qt.rgba(block.tint.r, block.tint.g, block.tint.b, block.hovered ? 0.20 : 0.12)
        Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
        Rectangle { width: 3; height: parent.height; radius: 1.5; color: block.tint }
    }
    CalMenuOpener {
        id: itemMenu
        app: block.app
        onAsked: itemMenu.item = block.itemValues()
        onOpen: block.open()
    }
}
