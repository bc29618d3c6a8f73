import QtQuick
import QtQuick.Layouts
import Brisel

// The last step: the wallet's name and addresses, and the note while it is not backed up.
SheetChrome {
    id: chrome
    property AddWalletState flow
    title: "Wallet ready"
    Keys.onReturnPressed: chrome.dismiss()
    Keys.onEnterPressed: chrome.dismiss()

    Column {
        width: parent.width
        topPadding: 6
        bottomPadding: 6
        spacing: 10
        Rectangle {
            id: tick
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            radius: 24
            color: Theme.green
            scale: 0
            opacity: 0
            Icon { anchors.centerIn: parent; name: "checkmark"; size: 20; font.weight: Font.DemiBold; color: "white" }
            Component.onCompleted: { scale = 1; opacity = 1 }
            Behavior on scale { NumberAnimation { duration: Motion.duration(0.5); easing.type: Easing.OutBack; easing.overshoot: Motion.overshoot(0.7) } }
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.3) } }
        }
        Text {
            objectName: "doneName"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: chrome.flow ? chrome.flow.createdName : "Wallet"
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pointSize: Theme.pt(16)
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Keys made and locked on this computer"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
    }
    DetailLines {
        visible: chrome.flow !== null && chrome.flow.hasCreated
        lines: chrome.flow ? [["EVM", chrome.flow.createdEvm], ["Solana", chrome.flow.createdSolana]] : []
        monoKeys: ["EVM", "Solana"]
    }
    ErrorLine { text: chrome.flow ? chrome.flow.error : "" }
    NoteBox {
        objectName: "notBackedUpNote"
        visible: chrome.flow !== null && chrome.flow.notBackedUp
        width: parent.width
        symbol: "exclamationmark.triangle"
        text: "Not backed up yet. You can show the words again from the wallet's Security tab."
        tint: Theme.amber
    }

    foot: [
        WideButton {
            objectName: "doneButton"
            Layout.fillWidth: true
            text: "Done"
            onClicked: chrome.dismiss()
        }
    ]
}
