import QtQuick
import Brisel

// The caption under a market list or chart that names where its numbers come from.
Text {
    textFormat: Text.PlainText
    font.pointSize: Theme.pt(12)
    color: Theme.hint
}
