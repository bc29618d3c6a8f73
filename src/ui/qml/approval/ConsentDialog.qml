import QtQuick
import Brisel

// The access question: whether Brisel may use something of the person's (their desktop calendar),
// with its two answers. Escape is a no.
Rectangle {
    id: dialog
    // The app, whose consent prompt waits for the answer.
    property AppRoot app: null

    width: 380
    height: column.implicitHeight + 48
    radius: 14
    color: Qt.rgba(248 / 255, 246 / 255, 242 / 255, 1)
    border.width: 1
    border.color: Theme.border
    focus: visible
    Keys.onEscapePressed: dialog.app.consent.answer(false)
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
            text: dialog.app ? dialog.app.consent.title : ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(17)
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "consentText"
            width: parent.width
            text: dialog.app ? dialog.app.consent.text : ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Row {
            width: parent.width
            spacing: 10
            SheetButton { objectName: "consentDeny"; width: (parent.width - 10) / 2; text: dialog.app ? dialog.app.consent.denyText : ""; onClicked: dialog.app.consent.answer(false) }
            SheetButton { objectName: "consentAllow"; width: (parent.width - 10) / 2; primary: true; text: dialog.app ? dialog.app.consent.allowText : ""; onClicked: dialog.app.consent.answer(true) }
        }
    }
}
