import QtQuick
import QtTest
import Brisel

// The draft card of a new automation: its rows for a schedule and for a manual one, and its
// buttons before and after saving.
TestCase {
    id: test
    name: "DraftCard"
    when: windowShown
    visible: true
    width: 700
    height: 500

    readonly property var scheduled: ({ draftName: "Remind me to stretch", scheduled: true, when: "In 2 minutes",
                                        firstRun: "in 2 minutes after you save", prompt: "Remind me to stretch",
                                        draftNote: "Runs on this computer while Brisel is open, each time in a new chat." })
    readonly property var manual: ({ draftName: "Tell me a joke", scheduled: false, when: "When you press Run now",
                                     prompt: "Tell me a joke", draftNote: "It runs when you press Run now." })

    Component {
        id: cardComponent
        DraftCard { width: 560 }
    }
    Component { id: spyComponent; SignalSpy {} }

    function test_aScheduleShowsItsFirstRunAndAManualOneDoesNot() {
        const card = createTemporaryObject(cardComponent, test, { values: scheduled })
        verify(findChild(card, "firstRun").visible)
        compare(findChild(card, "firstRun").value, "in 2 minutes after you save")
        const plain = createTemporaryObject(cardComponent, test, { values: manual })
        verify(!findChild(plain, "firstRun").visible)
        compare(findChild(plain, "draftNote").text, "It runs when you press Run now.")
    }

    function test_editAndSaveUntilSaved() {
        const card = createTemporaryObject(cardComponent, test, { values: scheduled })
        const edits = spyComponent.createObject(test, { target: card, signalName: "edit" })
        const saves = spyComponent.createObject(test, { target: card, signalName: "save" })
        mouseClick(findChild(card, "editDraft"))
        mouseClick(findChild(card, "saveDraft"))
        compare(edits.count, 1)
        compare(saves.count, 1)
        card.saved = true
        compare(findChild(card, "saveDraft").text, "Saved")
        verify(!findChild(card, "saveDraft").enabled)
        verify(!findChild(card, "editDraft").enabled)
        mouseClick(findChild(card, "saveDraft"))
        compare(saves.count, 1)
    }
}
