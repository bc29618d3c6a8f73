import QtQuick
import Brisel

// A platform symbol name drawn as its glyph from the symbol faces.
Text {
    property string name
    property real size: 16
    text: name ? Ui.glyph(name) : ""
    font.family: Ui.filled(name) ? Theme.symbolsFilled : Theme.symbols
    font.pixelSize: size
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
