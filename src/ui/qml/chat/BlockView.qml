import QtQuick
import Brisel

// One part of a reply: a run of styled text (looking exactly like the reply's own text), a card, or
// a row of buttons. An empty text draws nothing.
Item {
    id: view
    property var block: ({})
    // The app, whose batch store a batch card reads.
    property AppRoot app: null
    signal run(int index)
    // What a card of the block asks of the app (see CardView).
    signal cardAsked(string prompt)
    signal memoryAsked()
    signal copied()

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
        app: view.app
        onAsked: (prompt) => view.cardAsked(prompt)
        onMemoryAsked: view.memoryAsked()
        onCopied: view.copied()
    }
    ActionRow {
        id: actions
        visible: view.block.kind === "actions"
        width: view.width
        actions: view.block.actions || []
        onRun: (index) => view.run(index)
    }
}
