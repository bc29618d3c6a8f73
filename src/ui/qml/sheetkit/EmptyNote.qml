import QtQuick
import Brisel

// The line shown where a list is empty.
Text {
    width: parent ? parent.width : implicitWidth
    topPadding: 14
    bottomPadding: 14
    textFormat: Text.PlainText
    font.pointSize: Theme.pt(13.5)
    color: Theme.muted
    wrapMode: Text.Wrap
}
