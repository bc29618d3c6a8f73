import QtQuick
import Brisel

// The access question: whether Brisel may use something of the person's (their desktop calendar),
// with its two answers. Escape is a no.
Rectangle {
    id: dialog
    property ConsentPrompt prompt

    width: 380
    height: column.implicitHeight + 48
    radius: 14
    color: Qt.rgba(248 / 255, 246 / 255, 242 / 255, 1)
    border.width: 1
    border.color: Theme.border
    focus: visible
    Keys.onEscapePressed: dialog.prompt.answer(false)
    onVisibleChanged: if (visible) forceActiveFocus()

    Column {
        id: column
        x: 24
        y: 24
        width: dialog.width - 48
        spacing: 14
        Text {
            objectName: "consentTitle"
            width: parent.width
            text: dialog.prompt ? dialog.prompt.title : ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(17)
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "consentText"
            width: parent.width
            text: dialog.prompt ? dialog.prompt.text : ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Row {
            width: parent.width
            spacing: 10
            SheetButton { objectName: "consentDeny"; width: (parent.width - 10) / 2; text: dialog.prompt ? dialog.prompt.denyText : ""; onClicked: dialog.prompt.answer(false) }
            SheetButton { objectName: "consentAllow"; width: (parent.width - 10) / 2; primary: true; text: dialog.prompt ? dialog.prompt.allowText : ""; onClicked: dialog.prompt.answer(true) }
        }
    }
}
