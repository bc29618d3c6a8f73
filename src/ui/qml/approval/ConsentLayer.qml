import QtQuick
import Brisel

// Shows the access question above everything while one is asked.
Item {
    id: host
    // The app, whose consent prompt this shows.
    property AppRoot app: null
    visible: app !== null && app.consent.open

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.22)
        TapHandler {}
    }
    ConsentDialog {
        objectName: "consentDialog"
        anchors.centerIn: parent
        app: host.app
        visible: host.visible
    }
}
