import QtQuick
import QtQuick.Layouts
import Brisel

// The backup step: the new wallet's words once, then "Later" or "I wrote it down".
SheetChrome {
    id: chrome
    property AddWalletState flow
    title: "Your recovery phrase"
    subtitle: "Write these words on paper, in order"
    Keys.onReturnPressed: wroteButton.clicked()
    Keys.onEnterPressed: wroteButton.clicked()

    NoteBox {
        width: parent.width
        symbol: "eye.slash"
        text: "These words are the wallet. Anyone with them can take its money. No screenshots, no cloud notes."
        tint: Theme.amber
    }
    PhraseGrid { words: chrome.flow ? chrome.flow.gridWords : [] }

    foot: [
        WideButton {
            objectName: "laterButton"
            Layout.fillWidth: true
            kind: "plain"
            text: "Later"
            onClicked: chrome.flow.later()
        },
        WideButton {
            id: wroteButton
            objectName: "wroteButton"
            Layout.fillWidth: true
            text: "I wrote it down"
            onClicked: chrome.flow.startQuiz()
        }
    ]
}
