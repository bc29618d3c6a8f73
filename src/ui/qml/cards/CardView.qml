import QtQuick
import Brisel

// One card of a reply: the view its kind has (the sample-only kinds all the one notice), taking the
// width it is given and adding nothing around it. A card changing kind gets a fresh view.
Item {
    id: view
    objectName: "cardView"
    property var card
    // The app, whose batch store the batch card reads.
    property AppRoot app: null
    // What the card asks of the app: a prompt sent as the user's next message, the memory notes shown,
    // a toast for a copy.
    signal asked(string prompt)
    signal memoryAsked()
    signal copied()
    readonly property string kind: card && card.view ? card.view : ""
    readonly property Item shown: loader.item
    // Whether this card's kind has a view: a card without one takes no room and shows nothing.
    readonly property bool drawn: loader.item !== null
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: view.width
        sourceComponent: view.kind === "bars" ? bars
                       : view.kind === "receipt" ? receipt
                       : view.kind === "result" ? result
                       : view.kind === "flow" ? flow
                       : view.kind === "code" ? code
                       : view.kind === "batchSend" ? batchSend
                       : view.kind === "memory" ? memory
                       : view.kind === "suggestions" ? suggestions
                       : view.kind === "notice" ? notice : null
    }
    Component { id: bars; BarsCard { value: view.card } }
    Component { id: receipt; ReceiptCard { value: view.card } }
    Component { id: result; ResultCard { value: view.card } }
    Component { id: flow; FlowCard { value: view.card } }
    Component { id: code; CodeCard { value: view.card; onCopied: view.copied() } }
    Component { id: batchSend; BatchSendCard { app: view.app; planId: view.card.text } }
    Component { id: memory; MemoryCard { value: view.card; onMemoryAsked: view.memoryAsked() } }
    Component { id: suggestions; SuggestionsCard { value: view.card; onAsked: (prompt) => view.asked(prompt) } }
    Component { id: notice; DemoOnly {} }
}
