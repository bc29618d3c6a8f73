import QtQuick
import Brisel

// The one-line chip of an item in the month grid and the week's all-day row: its title as plain
// text on its colour at 12 % (20 % under the pointer) with a bar of the full colour on the leading
// edge; a done item's is struck through at half opacity. A click opens it; a secondary click shows
// the item menu.
PressStyle {
    id: chip
    property AppRoot app: null
    property var item: ({})
    readonly property color tint: item.color ? item.color : Theme.text
    signal open()

    objectName: "calChip"
    leftPadding: 9
    rightPadding: 6
    topPadding: 2.5
    bottomPadding: 2.5
    opacity: item.done ? 0.5 : 1
    Accessible.name: item.t || ""
    onClicked: chip.open()

    contentItem: Text {
        text: chip.item.t || ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: Theme.pt(11.5)
        font.weight: Font.Medium
        font.strikeout: chip.item.done === true
        color: Theme.text
    }
    background: Rectangle {
        radius: 5
        clip: true
        color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, chip.hovered ? 0.20 : 0.12)
        Rectangle { width: 3; height: parent.height; color: chip.tint }
    }
    CalMenuOpener {
        app: chip.app
        item: chip.item
        onOpen: chip.open()
    }
}
