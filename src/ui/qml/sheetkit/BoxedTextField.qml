import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A one-line text field in the box look: 14 points, or 13.5 monospaced for addresses and ids. The
// outline follows the keyboard focus.
FieldBox {
    id: boxed
    property string placeholder
    property alias text: input.text
    property bool mono: false
    // The most UTF-16 units the field takes (a name field's bound, NameRules.maxLength).
    property alias maximumLength: input.maximumLength
    readonly property alias input: input
    focused: input.activeFocus
    width: parent ? parent.width : implicitWidth
    TextField {
        id: input
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        padding: 0
        background: null
        placeholderText: boxed.placeholder
        placeholderTextColor: Theme.faint
        color: Theme.text
        font.pointSize: Theme.pt(boxed.mono ? 13.5 : 14)
        font.family: boxed.mono ? "monospace" : Qt.application.font.family
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        selectByMouse: true
    }
}
