import QtQuick
import Brisel

// Shows the wallet-password dialog above everything while a worker waits for the password.
Item {
    id: host
    // The app, whose password prompt this shows.
    property AppRoot app: null
    visible: app !== null && app.passwords.open

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.22)
        TapHandler {}
    }
    PasswordDialog {
        objectName: "passwordDialog"
        anchors.centerIn: parent
        app: host.app
        visible: host.visible
    }
}
