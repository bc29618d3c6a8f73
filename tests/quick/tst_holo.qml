import QtQuick
import QtTest
import Brisel

// The holo prompt card and the holo clock: where a click counts, what a screen reader hears, and
// that the clock stops when no holo view is on screen or motion is reduced.
TestCase {
    id: test
    name: "Holo"
    when: windowShown
    // Shown, so that the views under test count as on screen.
    visible: true
    width: 600
    height: 400

    Component {
        id: cardComponent
        HoloPromptCard {
            width: 400
            image: "pebra-flight"
            title: "Create your wallet"
            subtitle: "Keys made on this computer"
            symbol: "arrow.right"
        }
    }
    Component { id: signalSpy; SignalSpy {} }

    function test_aClickInsideTheRoundedCardRunsItsActionOnce() {
        const card = createTemporaryObject(cardComponent, test)
        const clicks = signalSpy.createObject(test, { target: card, signalName: "clicked" })
        mouseClick(card, 200, 3)  // the transparent padding along the top
        compare(clicks.count, 1)
        mouseClick(card, card.width - 12 - 19, card.height / 2)  // the round button
        compare(clicks.count, 2)
        mouseClick(card, 1, 1)  // outside the rounded corner
        compare(clicks.count, 2)
        compare(card.Accessible.name, "Create your wallet. Keys made on this computer")
    }

    function test_theCompactCardUsesItsSmallSizes() {
        const card = createTemporaryObject(cardComponent, test, { compact: true })
        compare(card.implicitHeight, 34 + 2 * 9)
        const regular = createTemporaryObject(cardComponent, test)
        compare(regular.implicitHeight, 44 + 2 * 12)
        regular.title = "A title much too long to fit on the one line this card gives it, however wide"
        compare(regular.implicitHeight, 44 + 2 * 12)
    }

    function test_theClockRunsOnlyWhileAHoloViewShows() {
        compare(Holo.ticking, false)
        const card = createTemporaryObject(cardComponent, test)
        verify(Holo.ticking)
        const before = Holo.time
        tryVerify(() => Holo.time > before, 2000)
        card.visible = false
        compare(Holo.ticking, false)
        card.visible = true
        verify(Holo.ticking)
        Holo.reduceMotion = true
        compare(Holo.ticking, false)
        compare(Holo.time, 0)
        Holo.reduceMotion = false
        verify(Holo.ticking)
        card.destroy()
        tryCompare(Holo, "ticking", false)
    }

    // Left alone, the card rests on its last look and the clock stops; any input wakes it.
    function test_theClockRestsWhileNoOneIsAtTheWindow() {
        const card = createTemporaryObject(cardComponent, test)
        mouseMove(test, 5, 5)
        verify(Presence.awake)
        tryVerify(() => Holo.ticking, 2000)
        Presence.restAfter = 150
        mouseMove(test, 6, 6)
        tryCompare(Presence, "awake", false, 3000)
        compare(Holo.ticking, false)
        const still = Holo.time
        wait(200)
        compare(Holo.time, still)
        keyClick(Qt.Key_Shift)
        verify(Presence.awake)
        verify(Holo.ticking)
        Presence.restAfter = 8000
        mouseMove(test, 7, 7)
    }
}
