import QtQuick
import Brisel

// One receipt line: the label at the left in the muted colour and the value at the right, at least
// 32 apart; a long value wraps, aligned right, and the label stays on its first line's baseline.
Item {
    id: line
    property string key
    property string value
    property bool mono: false
    implicitHeight: Math.max(label.implicitHeight, shown.implicitHeight) + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: key + " " + value
    Text {
        id: label
        y: 5
        text: line.key
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13)
        color: Theme.muted
    }
    Text {
        id: shown
        y: 5
        anchors.right: parent.right
        width: Math.min(implicitWidth, Math.max(0, line.width - label.implicitWidth - 32))
        text: line.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
        font.family: line.mono ? Theme.monoFamily : font.family
        font.pointSize: Theme.pt(line.mono ? 12 : 13)
        color: Theme.text
    }
}
