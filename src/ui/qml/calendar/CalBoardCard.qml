import QtQuick
import Brisel

// One task card: the title (struck through and muted when done), its project with the project's dot
// or "Personal", the date, and "Start" or "Mark done" while not done. A click opens the task; it
// can be dragged onto another column; a secondary click shows the item menu. Cards fade in where
// they land, so a task that changes column appears there rather than jumping.
Rectangle {
    id: card
    property AppRoot app: null
    property var item: ({})
    readonly property bool hover: hoverHandler.hovered
    signal open()
    signal advance()

    objectName: "boardCard"
    implicitHeight: content.implicitHeight + 24
    height: implicitHeight
    radius: 12
    color: Theme.bg
    border.width: 1
    border.color: hover ? Qt.rgba(216 / 255, 216 / 255, 214 / 255, 1) : Theme.border
    Behavior on border.color { ColorAnimation { duration: Motion.duration(0.15) } }
    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: Motion.duration(0.35) } }

    // What a drop of this card names: its id in decimal digits.
    readonly property string dragText: card.item.itemID !== undefined ? String(card.item.itemID) : ""
    Drag.keys: [CalTexts.dragType]
    Drag.supportedActions: Qt.MoveAction
    Drag.hotSpot.x: width / 2
    Drag.hotSpot.y: height / 2

    HoverHandler { id: hoverHandler }
    TapHandler { onTapped: card.open() }
    // The keyboard's way in: Tab, then Space or Return.
    activeFocusOnTab: true
    Keys.onSpacePressed: card.open()
    Keys.onReturnPressed: card.open()
    FocusRing { shown: card.activeFocus }
    DragHandler {
        id: dragHandler
        onActiveChanged: active ? card.startDrag() : card.endDrag()
    }
    function startDrag() { Drag.active = true }
    // Let go, the card drops where it is and goes back to its place; a taken drop rebuilds it in
    // its new column. The drop comes before the drag ends, or there is nothing to drop.
    function endDrag() {
        Drag.drop()
        Drag.active = false
        x = 0
        y = restY
    }
    property real restY: 0
    onYChanged: if (!dragHandler.active) restY = y
    z: dragHandler.active ? 10 : 0

    Column {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        PressStyle {
            objectName: "cardTitle"
            pressedScale: 1
            width: parent.width
            onClicked: card.open()
            contentItem: Text {
                text: card.item.t || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                font.strikeout: card.item.done === true
                color: card.item.done ? Theme.muted : Theme.text
            }
        }
        Item { width: 1; height: 8 }
        Row {
            width: parent.width
            spacing: 6
            Rectangle {
                visible: card.item.project !== undefined && card.item.project !== null
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: card.item.color ? card.item.color : Theme.text
            }
            Text {
                objectName: "cardProject"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - date.implicitWidth - 12 - (card.item.project ? 13 : 0))
                text: card.item.projectLabel || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Item { width: Math.max(6, parent.width - x - date.implicitWidth); height: 1 }
            Text {
                id: date
                objectName: "cardDate"
                anchors.verticalCenter: parent.verticalCenter
                text: card.item.dateText || ""
                font.pointSize: Theme.pt(12.5)
                color: Theme.hint
            }
        }
        Item { visible: !card.item.done; width: 1; height: 10 }
        PayPillButton {
            objectName: "cardAction"
            visible: !card.item.done
            kind: "outline"
            text: card.item.actionTitle || ""
            onClicked: card.advance()
        }
    }
    CalMenuOpener {
        app: card.app
        item: card.item
        onOpen: card.open()
    }
}
