import QtQuick
import QtQuick.Controls.Basic
import Brisel

// Stands in for the first-run welcome: asks for the name the app greets the user with.
Rectangle {
    id: entry
    signal done(string name)
    color: Theme.bg
    Column {
        anchors.centerIn: parent
        spacing: 14
        width: 320
        Text {
            text: "Welcome to Brisel"
            font.family: Theme.displayLight
            font.pixelSize: 40
            color: Theme.text
        }
        TextField {
            id: field
            width: parent.width
            placeholderText: "Your name"
            font.pixelSize: 14
            color: Theme.text
            placeholderTextColor: Theme.hint
            background: Rectangle { radius: 9; color: Theme.subtle; border.width: 1; border.color: field.activeFocus ? Theme.faint : Theme.border }
            onAccepted: go.clicked()
        }
        AccentButton {
            id: go
            text: "Continue"
            enabled: field.text.trim().length > 0
            onClicked: entry.done(field.text.trim())
        }
    }
}
