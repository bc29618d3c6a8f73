import QtQuick
import Brisel

// Shows the wallet-password dialog above everything while a worker waits for the password.
Item {
    id: host
    property PasswordPrompt prompt
    property ToastCenter toasts: null
    visible: prompt !== null && prompt.open

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.22)
        TapHandler {}
    }
    PasswordDialog {
        objectName: "passwordDialog"
        anchors.centerIn: parent
        prompt: host.prompt
        toasts: host.toasts
        visible: host.visible
    }
}
