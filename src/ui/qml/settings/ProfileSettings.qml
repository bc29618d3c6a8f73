import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The settings' profile pane: the name Brisel calls the person (saved trimmed, at most 40
// characters, with a toast), a line that no account is needed, and the welcome screen shown again by
// emptying the name. The field starts from the stored name each time the pane is shown.
FocusScope {
    id: pane
    objectName: "settingsProfile"
    property AppRoot app: null
    readonly property alias field: field

    implicitHeight: column.implicitHeight

    ProfileSettingsState {
        id: profile
        draft: field.text
        stored: pane.app ? pane.app.model.user : ""
    }

    function save() {
        const name = profile.savedName()
        if (name.length === 0) return
        pane.app.model.user = name
        field.focus = false
        pane.forceActiveFocus()
        pane.app.toasts.show(profile.savedToast(pane.app.model.user))
    }

    Component.onCompleted: field.text = app ? app.model.user : ""
    onVisibleChanged: if (visible) field.text = app ? app.model.user : ""

    Column {
        id: column
        width: pane.width
        spacing: 0

        SettingRow {
            width: column.width
            title: "What Brisel calls you"
            sub: "Used in greetings and in chat"
            Item {
                implicitWidth: field.implicitWidth + 8 + saveButton.implicitWidth
                implicitHeight: 36
                Row {
                    spacing: 8
                    TextField {
                        id: field
                        objectName: "nameField"
                        implicitWidth: 200
                        height: 36
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 12
                        rightPadding: 12
                        placeholderText: "Your name"
                        placeholderTextColor: Theme.hint
                        font.pointSize: Theme.pt(13.5)
                        color: Theme.text
                        inputMethodHints: Qt.ImhNoPredictiveText
                        Accessible.name: "Name"
                        onAccepted: pane.save()
                        background: Rectangle {
                            radius: 9
                            color: Theme.bg
                            border.width: 1
                            border.color: field.activeFocus ? Theme.faint : Theme.border
                        }
                    }
                    BlackButton {
                        id: saveButton
                        objectName: "saveName"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Save"
                        enabled: profile.dirty
                        onClicked: pane.save()
                    }
                }
            }
        }
        Hairline {}
        SettingRow {
            width: column.width
            title: "Account"
            sub: "None needed. Your chats, memory and keys stay on this device"
            StatusLabel { text: "On this device" }
        }
        Hairline {}
        SettingRow {
            width: column.width
            title: "Welcome screen"
            sub: "See the first screen again. Only your name is asked again; wallets and chats stay"
            BlackButton {
                objectName: "showWelcome"
                text: "Show"
                onClicked: pane.app.model.user = ""
            }
        }
    }
}
