import QtQuick
import Brisel

// A settings row's quiet status text ("Always on", "On this device").
Text {
    textFormat: Text.PlainText
    font.pointSize: Theme.pt(12.5)
    color: Theme.hint
}
