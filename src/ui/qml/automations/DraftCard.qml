import QtQuick
import Brisel

// The automation Brisel understood from a sentence, for the user to check and save: a line that
// says so, then a card with the name, when it runs, its first run, what it asks and that money
// never moves without approval, a note, and "Edit" and "Save". Saved, both wait and "Save" reads
// "Saved". Takes the draft row of the thread (draftName, scheduled, when, firstRun, prompt,
// draftNote) and says what the user asked for.
Column {
    id: draft
    property var values: ({})
    property bool saved: false
    readonly property bool scheduled: values.scheduled === true

    signal edit()
    signal save()

    spacing: 10

    Text {
        width: draft.width
        text: "Here is the automation. Check it, then save it."
        font.pointSize: Theme.pt(14.5)
        color: Theme.text
        wrapMode: Text.Wrap
    }
    ChatCard {
        id: card
        width: draft.width
        hasHead: true
        hasFoot: true
        head: [
            Icon {
                name: draft.scheduled ? "clock" : "bolt"
                size: 12
                color: Theme.muted
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            },
            CardTitle { text: draft.values.draftName || ""; width: Math.min(implicitWidth, card.width - 60) }
        ]
        foot: [
            PlainCardButton {
                objectName: "editDraft"
                text: "Edit"
                enabled: !draft.saved
                onClicked: draft.edit()
            },
            BrandButton {
                objectName: "saveDraft"
                text: draft.saved ? "Saved" : "Save"
                symbol: "checkmark"
                enabled: !draft.saved
                onClicked: draft.save()
            }
        ]
        Column {
            width: parent.width
            TxLine { width: parent.width; key: "When"; value: draft.values.when || "" }
            TxLine {
                objectName: "firstRun"
                visible: draft.scheduled
                height: visible ? implicitHeight : 0
                width: parent.width
                key: "First run"
                value: draft.values.firstRun || ""
            }
            TxLine { width: parent.width; key: "Asks Brisel"; value: draft.values.prompt || "" }
            TxLine { width: parent.width; key: "Money"; value: "Never moves without your approval" }
            Text {
                objectName: "draftNote"
                width: parent.width
                topPadding: 8
                text: draft.values.draftNote || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.hint
                wrapMode: Text.Wrap
            }
        }
    }
}
