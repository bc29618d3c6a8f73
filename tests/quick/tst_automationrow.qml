import QtQuick
import QtTest
import Brisel

// An automation's row and the rename question: what a click, "Run now" and the switch ask for, the
// row while the scheduler runs it, the compact row, and a rename field that always opens holding the
// current name.
TestCase {
    id: test
    name: "AutomationRow"
    when: windowShown
    visible: true
    width: 720
    height: 400

    readonly property var schedule: ({ name: "Morning brief", symbol: "clock", scheduled: true,
                                       subtitle: "Every day 08:00", on: true, toggleTip: "Pause",
                                       nextLine: "Next run Mon 08:00", lastLine: "Not run yet", running: false })
    readonly property var manual: ({ name: "Joke", symbol: "bolt", scheduled: false,
                                     subtitle: "Runs when you press Run now", on: false, toggleTip: "Switch on",
                                     nextLine: "No schedule", lastLine: "Not run yet", running: false })

    Component {
        id: rowComponent
        AutomationRow { width: 640 }
    }
    Component {
        id: renameComponent
        RenameAutomation {}
    }
    Component { id: spyComponent; SignalSpy {} }

    function spy(target, signalName) {
        return spyComponent.createObject(test, { target: target, signalName: signalName })
    }

    function test_aClickOpensAndTheControlsAskForTheirAction() {
        const row = createTemporaryObject(rowComponent, test, { values: schedule })
        const opens = spy(row, "open"), runs = spy(row, "run"), toggles = spy(row, "toggle")
        mouseClick(row, 200, row.height / 2)
        compare(opens.count, 1)
        const runNow = findChild(row, "runNow")
        verify(runNow.visible && runNow.enabled)
        mouseClick(runNow)
        compare(runs.count, 1)
        compare(opens.count, 1)
        const toggle = findChild(row, "scheduleSwitch")
        verify(toggle.visible)
        verify(toggle.checked)
        mouseClick(toggle)
        compare(toggles.count, 1)
    }

    function test_aManualRowHasNoSwitch() {
        const row = createTemporaryObject(rowComponent, test, { values: manual })
        verify(!findChild(row, "scheduleSwitch").visible)
        compare(findChild(row, "nextLine").text, "No schedule")
        verify(findChild(row, "runNow").visible)
    }

    function test_whileRunningRunNowWaitsAndTheLineSaysSo() {
        const values = Object.assign({}, schedule, { running: true, nextLine: "Running now\u2026" })
        const row = createTemporaryObject(rowComponent, test, { values: values })
        verify(!findChild(row, "runNow").enabled)
        compare(findChild(row, "nextLine").text, "Running now\u2026")
        compare(findChild(row, "nextLine").color, Theme.text)
        const idle = createTemporaryObject(rowComponent, test, { values: schedule })
        compare(findChild(idle, "nextLine").color, Theme.hint)
    }

    function test_theCompactRowHasNoRunNowButton() {
        const row = createTemporaryObject(rowComponent, test, { values: schedule, compact: true })
        verify(!findChild(row, "runNow").visible)
    }

    function test_theNextAndLastLinesSitSideBySideOnlyWhenBothFit() {
        const wide = createTemporaryObject(rowComponent, test, { values: schedule })
        compare(findChild(wide, "lastLine").y, findChild(wide, "nextLine").y)
        const narrow = createTemporaryObject(rowComponent, test, { values: schedule, width: 300 })
        verify(findChild(narrow, "lastLine").y > findChild(narrow, "nextLine").y)
    }

    function test_theRenameFieldOpensHoldingTheCurrentName() {
        const rename = createTemporaryObject(renameComponent, test, { name: "Morning brief" })
        rename.ask()
        tryCompare(rename, "opened", true)
        const field = findChild(rename.contentItem, "renameField")
        compare(field.text, "Morning brief")
        field.text = "Abandoned"
        mouseClick(findChild(rename.contentItem, "cancelRename"))
        tryCompare(rename, "visible", false)
        rename.ask()
        tryCompare(rename, "opened", true)
        compare(field.text, "Morning brief")
        rename.close()
    }
}
