import QtQuick
import Brisel

// A card head's one-line title, cut at the end when too long.
Text {
    font.pointSize: Theme.pt(13.5)
    font.weight: Font.Medium
    color: Theme.text
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideRight
}
