import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The VESK Intents partner key: which swap API serves swaps and bridges, whether a key is set and
// whether confidential swaps are available; a hidden field and the button that saves, replaces or
// removes the key (kept in the keyring only, never shown again). Return in the field does nothing.
Column {
    id: card
    // The app, whose keyring keeps the key.
    property AppRoot app: null
    readonly property PartnerKeyCardState keyState: app ? app.partnerKey(card) : null
    readonly property alias field: field
    spacing: 10

    Binding { target: card.keyState; property: "typedEmpty"; value: field.text.length === 0; when: card.keyState !== null }

    SectionLabel { width: card.width; text: card.keyState ? card.keyState.title : "" }
    DetailLines {
        objectName: "keyLines"
        width: card.width
        lines: card.keyState ? card.keyState.lines.map((line) => [line.label, line.value]) : []
    }
    Item {
        width: card.width
        height: Math.max(field.implicitHeight, button.implicitHeight)
        TextField {
            id: field
            objectName: "keyField"
            width: parent.width - button.width - 8
            anchors.verticalCenter: parent.verticalCenter
            echoMode: TextInput.Password
            placeholderText: card.keyState ? card.keyState.placeholder : ""
            font.pointSize: Theme.pt(13.5)
            background: Item {}
        }
        OutlineButton {
            id: button
            objectName: "keyButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: card.keyState ? card.keyState.buttonTitle : "Save"
            enabled: card.keyState ? card.keyState.buttonEnabled : false
            onClicked: if (card.keyState && card.keyState.save(field.text)) field.clear()
        }
    }
    Text {
        objectName: "keyError"
        visible: card.keyState !== null && card.keyState.error.length > 0
        width: card.width
        text: card.keyState ? card.keyState.error : ""
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }
}
