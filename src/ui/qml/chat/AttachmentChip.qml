import QtQuick
import Brisel

// The compact card of an attached file: its kind's tile, its name and one detail line, and a small
// remove button when the owner allows it. A file reloaded from the saved chats shows faded.
Rectangle {
    id: chip
    property var file: ({})
    property color background: Theme.bg
    property bool removable: false
    // The widest the chip may grow; a longer name or detail line is cut to fit.
    property real maxWidth: 100000
    signal remove()

    implicitWidth: row.implicitWidth + 6 + 10
    implicitHeight: row.implicitHeight + 12
    radius: 11
    color: background
    border.width: 1
    border.color: Theme.border
    opacity: file.restored ? 0.55 : 1

    Row {
        id: row
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 9
        FileIcon { kind: chip.file.kind || "doc"; size: 28; anchors.verticalCenter: parent.verticalCenter }
        Column {
            id: texts
            readonly property real room: Math.max(0, chip.maxWidth - 16 - 28 - 9 - (chip.removable ? 29 : 0))
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: Math.min(implicitWidth, texts.room)
                text: chip.file.name || ""
                font.pointSize: Theme.pt(13)
                font.weight: Font.Medium
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                visible: text.length > 0
                width: Math.min(implicitWidth, texts.room)
                text: chip.file.chipLine || ""
                font.pointSize: Theme.pt(11.5)
                color: Theme.muted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Rectangle {
            visible: chip.removable
            objectName: "chipRemove"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 10
            color: Theme.hover
            Icon { anchors.centerIn: parent; name: "xmark"; size: 11; color: Theme.muted; font.weight: Font.Bold }
            ClickArea { anchors.fill: parent; cursorShape: Qt.ArrowCursor; onActivated: chip.remove() }
        }
    }
}
