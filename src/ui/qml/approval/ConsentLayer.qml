import QtQuick
import Brisel

// Shows the access question above everything while one is asked; the keyboard stays in it.
FocusScope {
    id: host
    // The app, whose consent prompt this shows.
    property AppRoot app: null
    visible: app !== null && app.consent.open
    FocusFence.active: true
    Keys.forwardTo: [dialog]

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.22)
        TapHandler {}
    }
    ConsentDialog {
        id: dialog
        objectName: "consentDialog"
        anchors.centerIn: parent
        app: host.app
        visible: host.visible
    }
}
