import QtQuick
import QtQuick.Templates as T
import Brisel

// A boxed one-line field of the trade screens: 14-point text (monospaced with `mono`) on the page
// background with a hairline inside its rounded edge. Every edit is handed on as it happens
// (textEdited); nothing is checked here.
T.TextField {
    id: field
    property real fieldHeight: 36
    property bool mono: false

    implicitWidth: 200
    implicitHeight: fieldHeight
    leftPadding: 11
    rightPadding: 11
    verticalAlignment: TextInput.AlignVCenter
    font.pointSize: Theme.pt(14)
    font.family: mono ? "monospace" : Qt.application.font.family
    color: Theme.text
    selectByMouse: true
    selectionColor: TradeColor.accentSoft
    selectedTextColor: Theme.text

    Text {
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height
        verticalAlignment: Text.AlignVCenter
        visible: field.length === 0 && field.preeditText.length === 0
        text: field.placeholderText
        textFormat: Text.PlainText
        font: field.font
        color: Theme.faint
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 10
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
    }
}
