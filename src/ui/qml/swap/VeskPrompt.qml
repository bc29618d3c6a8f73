import QtQuick
import Brisel

// The prompt of a swap that needs a VESK account the wallet doesn't have yet: it can be added here,
// behind the wallet password.
Rectangle {
    id: prompt
    property bool adding: false
    signal add()

    objectName: "veskPrompt"
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Theme.subtle

    Row {
        id: row
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 12
        LogoMark { name: "vesk"; size: 30; anchors.verticalCenter: parent.verticalCenter }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 30 - addButton.width - 24
            spacing: 2
            Text {
                text: "Add a VESK account"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                width: parent.width
                text: "Made from your recovery phrase. Confirmed with your wallet password."
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
        OutlineButton {
            id: addButton
            objectName: "veskAddButton"
            anchors.verticalCenter: parent.verticalCenter
            text: prompt.adding ? "Adding" : "Add"
            enabled: !prompt.adding
            onClicked: prompt.add()
        }
    }
}
