import QtQuick
import QtTest
import Brisel

// A run's row in an automation's thread: it opens its chat while there is one, says the chat is gone
// otherwise, and shows the approval badge only for a run that waits for approval.
TestCase {
    id: test
    name: "RunEntry"
    when: windowShown
    visible: true
    width: 700
    height: 300

    Component {
        id: entryComponent
        RunEntry { width: 560 }
    }
    Component { id: spyComponent; SignalSpy {} }

    function test_aRunOpensItsChatOrSaysItIsGone() {
        const entry = createTemporaryObject(entryComponent, test, {
            values: { run: "Dec 21, 8:53\u202FAM", line: "Calm markets.", needsApproval: false, chat: "c1" } })
        const opens = spyComponent.createObject(test, { target: entry, signalName: "openChat" })
        const gone = spyComponent.createObject(test, { target: entry, signalName: "chatGone" })
        compare(findChild(entry, "runDate").text, "Ran Dec 21, 8:53\u202FAM")
        verify(findChild(entry, "runChevron").visible)
        verify(!findChild(entry, "approvalBadge").visible)
        mouseClick(entry, entry.width - 40, entry.height / 2)
        compare(opens.count, 1)
        compare(opens.signalArguments[0][0], "c1")
        entry.values = { run: "Dec 21, 8:53\u202FAM", line: "Ran at 08:53.", needsApproval: true, chat: "" }
        verify(!findChild(entry, "runChevron").visible)
        verify(findChild(entry, "approvalBadge").visible)
        mouseClick(entry)
        compare(gone.count, 1)
        compare(opens.count, 1)
    }
}
