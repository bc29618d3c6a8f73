import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The address field of the browser's toolbar. Shown: the security icon ("Not secure" on http), the
// host with the decoded path (wide only) and the connection chip; a press starts an edit with the
// page's whole address. Editing: Return loads the text; losing the keyboard ends the edit.
Rectangle {
    id: field
    property string url
    property string host
    property string path
    property bool secure: true
    property bool warned: false
    property bool compact: false
    property bool connected: false
    property string chainName
    property string addressLabel
    property bool editing: false
    property string text: ""
    signal submitted(string text)

    implicitHeight: 34
    radius: 10
    color: Theme.hover
    border.width: 1
    border.color: editing ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.25) : "transparent"

    function startEdit() {
        text = url
        editing = true
        Qt.callLater(() => input.forceActiveFocus())
    }

    PressStyle {
        id: shown
        objectName: "addressButton"
        visible: !field.editing
        anchors.fill: parent
        pressedScale: 1
        Accessible.name: field.addressLabel
        contentItem: Item {
            Row {
                id: line
                x: 12
                width: parent.width - 24
                height: parent.height
                spacing: 6
                Icon {
                    id: lock
                    objectName: "securityIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: field.secure ? "lock.fill" : "exclamationmark.triangle.fill"
                    size: 10.5
                    font.weight: Font.DemiBold
                    color: field.secure && !field.warned ? Theme.muted : Theme.amber
                }
                Text {
                    id: notSecure
                    objectName: "notSecure"
                    visible: !field.secure
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Not secure"
                    font.pointSize: Theme.pt(13.5)
                    color: Theme.amber
                }
                // The host as the address holds it, then (wide only) the decoded path in the hint colour.
                Row {
                    objectName: "shownAddress"
                    readonly property real room: line.width - lock.width - (notSecure.visible ? notSecure.width + 6 : 0) - chip.width - 16
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: hostText
                        objectName: "shownHost"
                        width: Math.min(implicitWidth, parent.room)
                        text: field.host
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(13.5)
                        font.weight: Font.Medium
                        color: Theme.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "shownPath"
                        visible: !field.compact && field.path.length > 0
                        width: Math.max(0, Math.min(implicitWidth, parent.room - hostText.width))
                        text: field.path
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(13.5)
                        color: Theme.hint
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            Row {
                id: chip
                objectName: "connectionChip"
                visible: field.connected && field.chainName.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Accessible.name: "Connected on " + field.chainName
                Rectangle { width: 6; height: 6; radius: 3; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "chipChain"
                    visible: !field.compact
                    anchors.verticalCenter: parent.verticalCenter
                    text: field.chainName
                    font.pointSize: Theme.pt(12)
                    color: Theme.muted
                }
            }
        }
        background: Item {}
        onClicked: field.startEdit()
    }
    TextField {
        id: input
        objectName: "addressField"
        visible: field.editing
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        background: null
        padding: 0
        text: field.text
        placeholderText: "Address"
        placeholderTextColor: Theme.faint
        font.pointSize: Theme.pt(13.5)
        color: Theme.text
        selectByMouse: true
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
        onTextEdited: field.text = text
        onAccepted: { field.submitted(field.text); field.editing = false }
        onActiveFocusChanged: if (!activeFocus) field.editing = false
    }
}
