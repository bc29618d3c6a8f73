import QtQuick
import QtQuick.Layouts
import Brisel

// One wallet's recovery phrase, shown only after "Reveal" and the wallet password; then "I wrote it
// down" marks the wallet backed up, or "Done" closes. Closing at any moment lets go of a reveal still
// waiting for the password: its words never reach the sheet.
SheetChrome {
    id: chrome
    // `app` (the chrome's): the wallets and toasts the phrase's state uses.
    property string walletID
    readonly property alias phrase: phrase
    title: "Recovery phrase"
    subtitle: phrase.walletName
    width: 460
    Keys.onReturnPressed: if (footButton.enabled) footButton.clicked()
    Keys.onEnterPressed: if (footButton.enabled) footButton.clicked()

    RecoveryPhraseState {
        id: phrase
        wallets: chrome.app ? chrome.app.wallets : null
        toasts: chrome.app ? chrome.app.toasts : null
        walletID: chrome.walletID
        onDismiss: chrome.dismiss()
    }
    Component.onDestruction: phrase.close()

    NoteBox {
        visible: !phrase.revealed
        width: parent.width
        symbol: "eye.slash"
        text: "Anyone who sees these words can take everything in this wallet. Make sure no one is watching your screen."
        tint: Theme.amber
    }
    PhraseGrid {
        visible: phrase.revealed
        words: phrase.gridWords
    }
    NoteBox {
        visible: phrase.revealed
        width: parent.width
        symbol: "pencil"
        text: "Write the words down in order and keep them offline. Brisel can't recover them for you."
        tint: Theme.muted
    }
    ErrorLine { text: phrase.error }

    foot: [
        WideButton {
            id: footButton
            objectName: "phraseButton"
            Layout.fillWidth: true
            text: phrase.action === "reveal" ? "Reveal" : phrase.action === "wroteItDown" ? "I wrote it down" : "Done"
            enabled: !phrase.busy
            onClicked: phrase.action === "reveal" ? phrase.reveal()
                     : phrase.action === "wroteItDown" ? phrase.wroteItDown() : phrase.done()
            contentItem: Item {
                implicitHeight: label.implicitHeight
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Spinner {
                        objectName: "revealSpinner"
                        visible: phrase.busy
                        width: 14
                        height: 14
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        text: footButton.text
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(14)
                        font.weight: Font.Medium
                        color: !footButton.enabled ? Theme.disabledText : "white"
                    }
                }
            }
        }
    ]
}
