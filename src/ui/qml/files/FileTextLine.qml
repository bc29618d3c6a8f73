import QtQuick
import Brisel

// One row of a plain text file: a line, or a piece of a long one, wrapping within the page's
// column in the text's own face, selectable. An empty line keeps its height.
TextEdit {
    id: line
    // The zoom factor.
    property real zoom: 1
    objectName: "textLine"
    textFormat: TextEdit.PlainText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    font.pointSize: Theme.pt(15 * zoom)
    color: Theme.text
    selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
    selectedTextColor: Theme.text
}
