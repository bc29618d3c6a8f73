import QtQuick
import QtQuick.Controls.Basic
import Brisel

// One labelled field of the new-project sheet: the label above a plain text field on a rounded,
// bordered box. Typing raises `edited`; Return raises `submitted`.
Column {
    id: field
    property string label
    property string placeholder
    property string text
    // The most UTF-16 units the field takes.
    property alias maximumLength: input.maximumLength
    property alias input: input
    signal edited(string text)
    signal submitted()

    spacing: 6
    Text {
        text: field.label
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }
    TextField {
        id: input
        width: field.width
        text: field.text
        placeholderText: field.placeholder
        placeholderTextColor: Theme.hint
        font.pointSize: Theme.pt(14)
        color: Theme.text
        padding: 12
        background: Rectangle {
            radius: 11
            color: Theme.bg
            border.width: 1
            border.color: Theme.border
        }
        onTextEdited: field.edited(text)
        onAccepted: field.submitted()
    }
}
