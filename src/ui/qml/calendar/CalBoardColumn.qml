import QtQuick
import Brisel

// One column of the task board: its title and card count, its cards, or "Drop tasks here" in a
// dashed outline when it has none; it lights while a card is dragged over it. `values` holds one of
// CalBoardState.columns().
Rectangle {
    id: column
    property AppRoot app: null
    property var values: ({})
    readonly property var cards: values.cards || []
    readonly property bool targeted: drop.containsDrag
    signal open(var item)
    signal advance(var id)
    signal dropped(string text)

    objectName: "boardColumn-" + (values.status || "")
    implicitHeight: content.implicitHeight + 20
    radius: 14
    color: targeted ? Theme.hover : Theme.subtle
    Behavior on color { ColorAnimation { duration: Motion.duration(0.2) } }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: [CalTexts.dragType]
        // Only the board's own cards carry the app's type; their id is read off the card itself.
        onDropped: (event) => column.dropped(event.source && event.source.dragText !== undefined ? event.source.dragText : "")
    }
    Column {
        id: content
        x: 10
        y: 10
        width: column.width - 20
        spacing: 8
        Item {
            width: parent.width
            height: Math.max(24, title.implicitHeight)
            Text {
                id: title
                x: 2
                anchors.verticalCenter: parent.verticalCenter
                text: column.values.title || ""
                font.pointSize: Theme.pt(13)
                color: Theme.muted
            }
            Text {
                objectName: "columnCount"
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                text: column.cards.length
                font.pointSize: Theme.pt(13)
                color: Theme.hint
            }
        }
        Repeater {
            model: column.cards
            delegate: CalBoardCard {
                required property var modelData
                width: content.width
                app: column.app
                item: modelData
                onOpen: column.open(modelData)
                onAdvance: column.advance(modelData.itemID)
            }
        }
        Item {
            objectName: "dropPlaceholder"
            visible: column.cards.length === 0
            width: parent.width
            height: placeholder.implicitHeight + 44
            CalDashedOutline { anchors.fill: parent }
            Text {
                id: placeholder
                anchors.centerIn: parent
                text: "Drop tasks here"
                font.pointSize: Theme.pt(12.5)
                color: Theme.hint
            }
        }
    }
}
