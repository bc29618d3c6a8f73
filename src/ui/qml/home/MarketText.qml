import QtQuick
import Brisel

// One line of a markets look: the system face at `size` points on one line, shrinking down to
// `shrink` of that size to fit its width before it is cut (never wrapped).
Text {
    property real size: 13
    property real shrink: 1
    font.pointSize: Theme.pt(size)
    textFormat: Text.PlainText
    maximumLineCount: 1
    fontSizeMode: shrink < 1 ? Text.HorizontalFit : Text.FixedSize
    minimumPointSize: Theme.pt(size * shrink)
    elide: Text.ElideRight
    color: Theme.text
}
