import QtQuick
import Brisel

// The Security tab of a wallet's page: how its keys are held, the spending policy, the VESK Intents
// partner key, the recovery phrase and the removal from this computer, and the note on what asks for
// the wallet password.
Column {
    id: security
    // The app, whose policy and keyring the cards show.
    property AppRoot app: null
    property var lines: []
    property string removeTitle
    property string note
    signal phraseAsked()
    signal removeAsked()
    spacing: 14

    DetailLines {
        objectName: "securityLines"
        width: security.width
        lines: security.lines.map((line) => [line.label, line.value])
        monoKeys: security.lines.filter((line) => line.mono).map((line) => line.label)
    }
    SpendPolicyCard { objectName: "spendPolicy"; width: security.width; app: security.app }
    IntentsKeyCard { objectName: "partnerKey"; width: security.width; app: security.app }
    Row {
        width: security.width
        spacing: 10
        WideButton {
            objectName: "showPhrase"
            width: (security.width - 10) / 2
            kind: "black"
            text: "Show recovery phrase"
            onClicked: security.phraseAsked()
        }
        DangerWideButton {
            objectName: "securityRemove"
            width: (security.width - 10) / 2
            text: security.removeTitle
            onClicked: security.removeAsked()
        }
    }
    NoteBox { width: security.width; symbol: "lock.shield"; tint: Theme.muted; text: security.note }
}
