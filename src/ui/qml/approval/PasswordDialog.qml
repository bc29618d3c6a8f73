import QtQuick
import QtQuick.Controls.Basic as Controls
import Brisel

// The wallet-password dialog that opening a key asks for: the reason, the password field (two
// when a new password is chosen), Cancel and Unlock. The worker that asked waits for the answer;
// the field is emptied as soon as the answer is handed over.
Rectangle {
    id: dialog
    // The app: its password prompt waits for the answer; its toasts, raised while the dialog shows,
    // are drawn inside it, over its buttons.
    property AppRoot app: null
    readonly property bool choosing: app !== null && app.passwords.choosing
    property string problem

    width: 360
    height: column.implicitHeight + 48
    radius: 14
    color: Qt.rgba(248 / 255, 246 / 255, 242 / 255, 1)
    border.width: 1
    border.color: Theme.border

    function submit() {
        problem = app.passwords.answer(password.text, repeat.text)
        password.clear()
        repeat.clear()
    }
    function cancel() {
        problem = ""
        password.clear()
        repeat.clear()
        app.passwords.cancel()
    }
    onVisibleChanged: if (visible) password.forceActiveFocus()
    // Escape is the prompt's Cancel: the worker that asked hears the prompt was cancelled.
    Keys.onEscapePressed: dialog.cancel()

    Column {
        id: column
        x: 24
        y: 24
        width: dialog.width - 48
        spacing: 14
        Text { text: dialog.choosing ? "Choose your wallet password" : "Enter your wallet password"; font.pointSize: Theme.pt(17); font.weight: Font.DemiBold; color: Theme.text }
        Text {
            objectName: "passwordReason"
            width: parent.width
            text: dialog.app ? dialog.app.passwords.reason : ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Controls.TextField {
            id: password
            objectName: "passwordField"
            width: parent.width
            echoMode: TextInput.Password
            placeholderText: "Password"
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onAccepted: dialog.submit()
        }
        Controls.TextField {
            id: repeat
            objectName: "repeatField"
            visible: dialog.choosing
            width: parent.width
            echoMode: TextInput.Password
            placeholderText: "Repeat the password"
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onAccepted: dialog.submit()
        }
        Text {
            visible: dialog.problem.length > 0
            width: parent.width
            text: dialog.problem
            font.pointSize: Theme.pt(12.5)
            color: Theme.red
            wrapMode: Text.Wrap
        }
        Row {
            width: parent.width
            spacing: 10
            SheetButton { objectName: "passwordCancel"; width: (parent.width - 10) / 2; text: "Cancel"; onClicked: dialog.cancel() }
            SheetButton { objectName: "passwordUnlock"; width: (parent.width - 10) / 2; primary: true; text: dialog.choosing ? "Set password" : "Unlock"; onClicked: dialog.submit() }
        }
    }

    SheetToasts {
        objectName: "sheetToasts"
        app: dialog.app
    }
}
