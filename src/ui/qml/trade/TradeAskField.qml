import QtQuick
import QtQuick.Templates as T
import Brisel

// A one-line question to the assistant about the market: the field and a round send button. The
// text stays until a send is taken; while a reply runs the button and Return do nothing.
Rectangle {
    id: ask
    property string text
    property string sym
    // There is something to send once spaces and tabs are trimmed.
    property bool askable: false
    property bool busy: false
    readonly property bool sendable: askable && !busy
    signal edited(string text)
    signal sendAsked()

    implicitHeight: 36
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: Theme.border
    T.TextField {
        id: field
        objectName: "askField"
        x: 12
        width: parent.width - 12 - 28 - 6 - 4
        height: parent.height - 8
        anchors.verticalCenter: parent.verticalCenter
        verticalAlignment: TextInput.AlignVCenter
        padding: 0
        font.pointSize: Theme.pt(13)
        color: Theme.text
        text: ask.text
        placeholderText: "Ask Brisel about " + ask.sym
        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: field.length === 0 && field.preeditText.length === 0
            text: field.placeholderText
            textFormat: Text.PlainText
            font: field.font
            color: Theme.faint
            elide: Text.ElideRight
        }
        onTextEdited: ask.edited(text)
        onAccepted: if (ask.sendable) ask.sendAsked()
    }
    PressStyle {
        objectName: "askSend"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        enabled: ask.sendable
        Accessible.name: "Ask"
        onClicked: ask.sendAsked()
        contentItem: Rectangle {
            radius: 14
            color: ask.sendable ? Theme.accent : Qt.rgba(227 / 255, 227 / 255, 225 / 255, 1)
            Icon { anchors.centerIn: parent; name: "arrow.up"; size: 12; color: "white" }
        }
    }
}
