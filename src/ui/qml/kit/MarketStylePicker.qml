import QtQuick
import Brisel

// The grid of the home markets card's nine looks, three to a row: each tile its symbol over its
// title, the one whose raw value is `selected` (exactly) drawn white with a dark rim. A click hands
// the tile's raw value to `picked`, whoever keeps the choice; a stored text that names no look
// marks no tile.
Item {
    id: picker
    property string selected: ""
    property var styles: []
    signal picked(string raw)

    readonly property real tileWidth: (width - 16) / 3
    implicitWidth: 360
    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        columns: 3
        columnSpacing: 8
        rowSpacing: 8
        Repeater {
            model: picker.styles
            delegate: PressStyle {
                id: tile
                required property var modelData
                readonly property bool on: modelData.raw === picker.selected
                objectName: "styleTile:" + modelData.raw
                width: picker.tileWidth
                height: 56
                Accessible.name: modelData.title
                Accessible.selected: on
                onClicked: picker.picked(modelData.raw)
                contentItem: Item {
                  Column {
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 5
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: tile.modelData.icon
                        size: 14
                        color: tile.on ? Theme.text : Theme.muted
                    }
                    Text {
                        width: tile.width - 12
                        anchors.horizontalCenter: parent.horizontalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.modelData.title
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12)
                        font.weight: Font.Medium
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: Theme.pt(12 * 0.85)
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        color: tile.on ? Theme.text : Theme.muted
                    }
                  }
                }
                background: Rectangle {
                    radius: 12
                    color: tile.on ? Theme.bg : Theme.subtle
                    border.width: tile.on ? 1.5 : 1
                    border.color: tile.on ? Theme.text : Theme.border
                    Behavior on color { ColorAnimation { duration: Motion.duration(0.5) } }
                }
            }
        }
    }
}
