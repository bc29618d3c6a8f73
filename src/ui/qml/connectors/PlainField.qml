import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A one-line text field of the connector sheets in the kit's input box (never in its focused look),
// 13 points, monospaced when asked, masked when secret. Return does nothing.
FieldBox {
    id: box
    property string placeholder
    property alias text: input.text
    property bool mono: false
    property bool secret: false
    readonly property alias input: input
    signal edited(string text)
    focused: false
    width: parent ? parent.width : implicitWidth
    TextField {
        id: input
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        padding: 0
        background: null
        placeholderText: box.placeholder
        placeholderTextColor: Theme.faint
        color: Theme.text
        echoMode: box.secret ? TextInput.Password : TextInput.Normal
        font.pointSize: Theme.pt(13)
        font.family: box.mono ? "monospace" : Qt.application.font.family
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | (box.secret ? Qt.ImhSensitiveData : 0)
        selectByMouse: true
        onTextEdited: box.edited(text)
        Keys.onReturnPressed: (event) => event.accepted = true
        Keys.onEnterPressed: (event) => event.accepted = true
    }
}
