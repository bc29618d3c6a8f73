import QtQuick
import Brisel

// The black wide button of a connector sheet's long action: its label, or while `busy` a small
// white spinner and the verb of the running work, on the black fill (faded) so both stay legible.
WideButton {
    id: button
    property bool busy: false
    property string busyText
    kind: "black"
    background: Rectangle {
        radius: 11
        color: button.busy || button.enabled ? Theme.text : Qt.rgba(0, 0, 0, 0.06)
        opacity: button.busy ? 0.8 : button.enabled && button.down ? 0.85 : 1
        border.width: button.busy || button.enabled ? 0 : 1
        border.color: Qt.rgba(0, 0, 0, 0.05)
    }
    contentItem: Item {
        implicitHeight: label.implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 6
            Spinner {
                objectName: "busySpinner"
                visible: button.busy
                width: 14
                height: 14
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                objectName: "busyButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: button.busy ? button.busyText : button.text
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: !button.enabled && !button.busy ? Theme.disabledText : "white"
            }
        }
    }
}
