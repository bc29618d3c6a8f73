import QtQuick
import QtTest
import Brisel

// Everything that moves by itself follows one rule: it moves while it is shown on a window someone is
// at, and stands still while hidden, while the window rests, or while motion is reduced; the next
// input starts it again.
TestCase {
    id: test
    name: "Loops"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component { id: spinner; Spinner {} }
    Component { id: dots; TypingDots {} }
    Component { id: waiting; DepositWaitingRow { width: 300; network: "Base" } }
    Component { id: pill; GradientPill { text: "Add funds" } }

    // Each moving view and how to read whether it moves.
    function cases() {
        return [
            { tag: "spinner", component: spinner, moving: (item) => item.turning },
            { tag: "typing dots", component: dots, moving: (item) => item.pulsing },
            { tag: "deposit halo", component: waiting, moving: (item) => item.pulsing },
            { tag: "pill sheen", component: pill, moving: (item) => findChild(item, "pillSheen").moving },
        ]
    }
    function test_movesOnlyWhileSomeoneLooks_data() { return cases() }

    function cleanup() {
        Presence.restAfter = 8000
        Holo.reduceMotion = false
        mouseMove(test, 1, 1)
    }

    function test_movesOnlyWhileSomeoneLooks(data) {
        Holo.reduceMotion = false
        mouseMove(test, 2, 2)
        const item = createTemporaryObject(data.component, test)
        verify(data.moving(item))

        item.visible = false
        verify(!data.moving(item))
        item.visible = true
        verify(data.moving(item))

        Presence.restAfter = 100
        mouseMove(test, 3, 3)
        tryCompare(Presence, "awake", false, 3000)
        verify(!data.moving(item))
        keyClick(Qt.Key_Shift)
        verify(data.moving(item))

        Holo.reduceMotion = true
        verify(!data.moving(item))
    }

    // A spinner told to stop stops whatever the window does.
    function test_aStoppedSpinnerStands() {
        mouseMove(test, 2, 2)
        const item = createTemporaryObject(spinner, test, { running: false })
        verify(!item.turning)
    }
}
