import QtQuick
import QtTest
import Brisel

// The memory editor: the draft, its counter and placeholder, Discard, and Save that confirms only
// what was written.
TestCase {
    id: test
    name: "MemoryEditor"
    when: windowShown
    visible: true  // the editor's placeholder and buttons show only in a visible tree
    width: 640
    height: 480

    Component {
        id: editorView
        MemoryEditor { width: 560; app: testApp }
    }

    function init() {
        testFiles.unblockMemoryFile()
        testApp.model.saveMemory("")
        testApp.toasts.dismiss()
    }

    function test_theCounterAndPlaceholderFollowTheDraft_data() {
        return [
            { tag: "empty", draft: "", count: "0 notes", placeholder: true },
            { tag: "one line", draft: "- Keep answers short", count: "1 note", placeholder: false },
            { tag: "blank lines hold no note", draft: "- a\n\n  \n* b", count: "2 notes", placeholder: false },
        ]
    }
    function test_theCounterAndPlaceholderFollowTheDraft(data) {
        const editor = createTemporaryObject(editorView, test)
        editor.draft = data.draft
        compare(findChild(editor, "memoryCount").text, data.count)
        compare(findChild(editor, "memoryPlaceholder").visible, data.placeholder)
    }

    function test_typingThenUndoingLeavesThePaneClean() {
        testApp.model.saveMemory("- Keep answers short")
        const editor = createTemporaryObject(editorView, test)
        const save = findChild(editor, "memorySave")
        verify(!editor.dirty)
        verify(!save.enabled)
        editor.draft = "- Keep answers short\n- Prices in euros"
        verify(editor.dirty)
        verify(save.enabled)
        tryCompare(findChild(editor, "memoryDiscard"), "opacity", 1)
        editor.draft = "- Keep answers short"
        verify(!editor.dirty)
        verify(!save.enabled)
        tryCompare(findChild(editor, "memoryDiscard"), "visible", false)
    }

    function test_discardGoesBackToTheStoredText() {
        testApp.model.saveMemory("- One")
        const editor = createTemporaryObject(editorView, test)
        editor.draft = "- Two"
        const discard = findChild(editor, "memoryDiscard")
        tryCompare(discard, "opacity", 1)
        mouseClick(discard)
        compare(editor.draft, "- One")
        compare(findChild(editor, "memoryField").text, "- One")
    }

    function test_saveWritesTheNotesAndSaysSo() {
        const editor = createTemporaryObject(editorView, test)
        const field = findChild(editor, "memoryField")
        mouseClick(field)
        keyClick("A")
        keyClick("b")
        compare(editor.draft, "Ab")
        keySequence("Ctrl+S")
        compare(testApp.memory.text, "Ab")
        compare(testFiles.memoryFileText(), "Ab")
        compare(testApp.toasts.text, "Saved, used from your next chat")
        compare(testApp.toasts.kind, "success")
        verify(!editor.dirty)
        verify(!field.activeFocus)
    }

    function test_aFailedSaveShowsTheErrorAndNeverSaved() {
        testFiles.blockMemoryFile()
        const editor = createTemporaryObject(editorView, test)
        editor.draft = "- Never use more than 2x leverage"
        mouseClick(findChild(editor, "memorySave"))
        compare(testApp.toasts.text, "Couldn't save your changes. Check free space on this device.")
        compare(testApp.toasts.kind, "error")
        verify(testApp.toasts.text.indexOf("Saved") < 0)
        compare(testFiles.memoryFileText(), "")
    }

    function test_theDraftStartsFromTheStoredTextEachTimeThePaneShows() {
        testApp.model.saveMemory("- Stored")
        const editor = createTemporaryObject(editorView, test)
        editor.draft = "- Changed"
        editor.visible = false
        editor.visible = true
        compare(editor.draft, "- Stored")
    }
}
