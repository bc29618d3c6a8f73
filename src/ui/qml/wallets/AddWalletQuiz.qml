import QtQuick
import QtQuick.Layouts
import Brisel

// The quiz step: two of the words, by their numbers, typed from what was written down.
SheetChrome {
    id: chrome
    property AddWalletState flow
    title: "Check your backup"
    hasBack: true
    onBack: flow.backToWords()
    Keys.onReturnPressed: if (confirmButton.enabled) confirmButton.clicked()
    Keys.onEnterPressed: if (confirmButton.enabled) confirmButton.clicked()

    Text {
        width: parent.width
        text: "Type these two words from what you wrote down."
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13)
        color: Theme.muted
        wrapMode: Text.Wrap
    }
    Repeater {
        model: chrome.flow ? chrome.flow.quizLabels : []
        delegate: FormField {
            id: field
            required property string modelData
            required property int index
            width: parent ? parent.width : 0
            label: modelData
            BoxedTextField {
                objectName: "answerField"
                mono: true
                placeholder: chrome.flow.quizHints[field.index] || ""
                onTextChanged: chrome.flow.setAnswer(field.index, text)
                Component.onDestruction: input.clear()
            }
        }
    }
    ErrorLine { text: chrome.flow ? chrome.flow.error : "" }

    foot: [
        WideButton {
            id: confirmButton
            objectName: "confirmButton"
            Layout.fillWidth: true
            text: "Confirm"
            enabled: chrome.flow !== null && chrome.flow.canConfirm
            onClicked: chrome.flow.confirm()
        }
    ]
}
