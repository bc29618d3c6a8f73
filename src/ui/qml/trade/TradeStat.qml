import QtQuick
import Brisel

// One figure of the market header: a small label over its value, "—" drawn faint; a new value
// fades in.
Column {
    id: stat
    property string label
    property string value
    property string tone: "text"

    spacing: 2
    Text {
        text: stat.label
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(11.5)
        color: Theme.hint
    }
    Text {
        objectName: "statValue"
        text: stat.value
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13.5)
        font.weight: Font.Medium
        maximumLineCount: 1
        color: Theme.tone(stat.tone)
        onTextChanged: fade.restart()
        NumberAnimation on opacity { id: fade; from: 0.4; to: 1; duration: Motion.duration(0.2); running: false }
    }
}
