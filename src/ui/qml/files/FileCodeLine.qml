import QtQuick
import Brisel

// One line of the code view: its number in a right-aligned box and its text, monospaced, wrapping
// within the row. The rows together draw the code box (a subtle fill with a hairline border inside
// rounded corners, and 16 scaled points of room inside): the first row its top, the last its
// bottom, each its own slice of the sides, so the lines can be built only as they scroll into view.
Item {
    id: line
    property int number: 1
    property string text
    property bool first: false
    property bool last: false
    // The zoom factor.
    property real zoom: 1

    readonly property real inset: 16 * zoom
    implicitHeight: (first ? inset : 0) + Math.max(numberText.implicitHeight, code.implicitHeight) + (last ? inset : 3 * zoom)

    // The slice of the box: a rounded rectangle that runs on past the row's cut edges.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            y: line.first ? 0 : -20
            width: parent.width
            height: parent.height + (line.first ? 0 : 20) + (line.last ? 0 : 20)
            radius: 12
            color: Theme.subtle
            border.width: 1
            border.color: Theme.border
        }
    }
    Text {
        id: numberText
        x: line.inset
        y: line.first ? line.inset : 0
        width: 34 * line.zoom
        horizontalAlignment: Text.AlignRight
        text: line.number
        textFormat: Text.PlainText
        font.family: Theme.monoFamily
        font.pointSize: Theme.pt(12.5 * line.zoom)
        color: Theme.hint
    }
    TextEdit {
        id: code
        x: numberText.x + numberText.width + 14 * line.zoom
        y: numberText.y + numberText.baselineOffset - baselineOffset
        width: Math.max(0, line.width - x - line.inset)
        // An empty line keeps its height.
        text: line.text.length > 0 ? line.text : " "
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        font.family: Theme.monoFamily
        font.pointSize: Theme.pt(12.5 * line.zoom)
        color: Theme.text
        selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
        selectedTextColor: Theme.text
    }
}
