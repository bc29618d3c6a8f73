import QtQuick
import Brisel

// One part of a reply: a run of styled text (looking exactly like the reply's own text), a card, or
// a row of buttons. An empty text draws nothing.
Item {
    id: view
    property var block: ({})
    property AppModel appModel: null
    signal run(int index)

    implicitHeight: block.kind === "text" ? (block.richText ? text.implicitHeight : 0)
                  : block.kind === "card" ? card.implicitHeight : actions.implicitHeight
    ReplyText {
        id: text
        visible: view.block.kind === "text" && !!view.block.richText
        width: view.width
        text: view.block.richText || ""
    }
    CardSlot {
        id: card
        visible: view.block.kind === "card"
        width: view.width
        card: view.block.kind === "card" ? view.block.card : undefined
        model: view.appModel
    }
    ActionRow {
        id: actions
        visible: view.block.kind === "actions"
        width: view.width
        actions: view.block.actions || []
        onRun: (index) => view.run(index)
    }
}
