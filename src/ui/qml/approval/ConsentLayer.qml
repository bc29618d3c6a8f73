import QtQuick
import Brisel

// Shows the access question above everything while one is asked.
Item {
    id: host
    property ConsentPrompt prompt
    visible: prompt !== null && prompt.open

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.22)
        TapHandler {}
    }
    ConsentDialog {
        objectName: "consentDialog"
        anchors.centerIn: parent
        prompt: host.prompt
        visible: host.visible
    }
}
