import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The import step: the typed phrase (each change goes straight to the sheet's state, which keeps it
// in a secret buffer), the name, and "Import" for 12, 15, 18, 21 or 24 words.
SheetChrome {
    id: chrome
    property AddWalletState flow
    property bool online: true
    readonly property alias editor: editor
    title: "Import recovery phrase"
    hasBack: true
    onBack: flow.back()
    Keys.onReturnPressed: if (importButton.enabled) importButton.clicked()
    Keys.onEnterPressed: if (importButton.enabled) importButton.clicked()

    FormField {
        width: parent.width
        label: "Recovery phrase"
        trailing: (chrome.flow ? chrome.flow.wordCount : 0) + " words"
        Rectangle {
            width: parent.width
            height: 96
            radius: 10
            color: Theme.subtle
            border.width: 1
            border.color: Theme.border
            TextArea {
                id: editor
                objectName: "phraseEditor"
                anchors.fill: parent
                padding: 8
                background: null
                wrapMode: TextEdit.Wrap
                color: Theme.text
                font.pointSize: Theme.pt(13.5)
                font.family: Theme.monoFamily
                // Sensitive: no prediction, no learning, no capitals added by an input method.
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onTextChanged: if (chrome.flow) chrome.flow.setPhrase(text)
                // A phrase holds no tab: Tab moves on to the next field.
                Keys.onTabPressed: editor.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: editor.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            }
        }
    }
    FormField {
        width: parent.width
        label: "Name"
        BoxedTextField {
            objectName: "nameField"
            placeholder: "Imported"
            maximumLength: NameRules.maxLength
            text: chrome.flow ? chrome.flow.name : ""
            onTextChanged: if (chrome.flow) chrome.flow.name = text
        }
    }
    ErrorLine { text: chrome.flow ? chrome.flow.error : "" }
    OfflineKeysBadge { online: chrome.online }
    NoteBox {
        width: parent.width
        symbol: "lock.shield"
        text: "Your words never leave this computer. You get the same addresses as in MetaMask and Phantom."
        tint: Theme.muted
    }

    foot: [
        WideButton {
            id: importButton
            objectName: "importButton"
            Layout.fillWidth: true
            text: "Import"
            enabled: chrome.flow !== null && chrome.flow.canImport && !chrome.flow.busy
            onClicked: chrome.flow.importPhrase()
        }
    ]
    // The editor's own copy of the words goes with the step.
    Component.onDestruction: editor.clear()
}
