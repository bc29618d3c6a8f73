import QtQuick
import Brisel

// The task board: the app's own tasks in "To do", "In progress" and "Done", side by side or, when
// compact, one above the other. A card moves to another column by its button or by dragging it
// there; a drag carries the card's id under the app's own type, so nothing dropped from another
// program changes a task.
Item {
    id: board
    property AppRoot app: null
    property var items: null  // a CalItemListModel, filtered by the page
    property bool compact: false
    signal open(var item)

    CalBoardState {
        id: boardState
        store: board.app ? board.app.calendar : null
        items: board.items
    }
    readonly property var columns: boardState.revision, boardState.columns()
    readonly property real gap: compact ? 14 : 16
    implicitHeight: compact ? stacked.implicitHeight : sideBySide.implicitHeight
    height: implicitHeight

    Row {
        id: sideBySide
        visible: !board.compact
        spacing: board.gap
        Repeater {
            // The columns stay while their cards change.
            model: board.compact ? 0 : 3
            delegate: CalBoardColumn {
                required property int index
                width: (board.width - 2 * board.gap) / 3
                app: board.app
                values: board.columns[index]
                onOpen: (item) => board.open(item)
                onAdvance: (id) => boardState.advance(id)
                onDropped: (text) => boardState.dropLater(text, values.status)
            }
        }
    }
    Column {
        id: stacked
        visible: board.compact
        spacing: board.gap
        Repeater {
            model: board.compact ? 3 : 0
            delegate: CalBoardColumn {
                required property int index
                width: board.width
                app: board.app
                values: board.columns[index]
                onOpen: (item) => board.open(item)
                onAdvance: (id) => boardState.advance(id)
                onDropped: (text) => boardState.dropLater(text, values.status)
            }
        }
    }
}
