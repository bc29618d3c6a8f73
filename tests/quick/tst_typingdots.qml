import QtQuick
import QtTest
import Brisel

// The typing dots of an automation's thread: three faint dots in a capsule that pulse from left to
// right, and stand still at full strength while motion is reduced.
TestCase {
    id: test
    name: "TypingDots"
    when: windowShown
    visible: true
    width: 200
    height: 100

    Component {
        id: dotsComponent
        TypingDots {}
    }

    function opacities(dots) {
        return [dots.dot(0).opacity, dots.dot(1).opacity, dots.dot(2).opacity]
    }

    function test_threeDotsInACapsule() {
        const dots = createTemporaryObject(dotsComponent, test, { reduceMotion: true })
        compare(dots.implicitWidth, 3 * 6 + 2 * 4 + 24)
        compare(dots.implicitHeight, 6 + 20)
        compare(dots.radius, dots.height / 2)
        compare(dots.color, Theme.hover)
        for (let i = 0; i < 3; ++i) {
            compare(dots.dot(i).width, 6)
            compare(dots.dot(i).color, Theme.faint)
        }
    }

    function test_reducedMotionHoldsTheDotsStill() {
        const dots = createTemporaryObject(dotsComponent, test, { reduceMotion: true })
        compare(opacities(dots), [1, 1, 1])
        wait(400)
        compare(opacities(dots), [1, 1, 1])
        // Motion allowed again: every dot pulses.
        dots.reduceMotion = false
        for (let i = 0; i < 3; ++i)
            tryVerify(() => dots.dot(i).opacity < 1 && dots.dot(i).opacity > 0.3, 2000)
        dots.reduceMotion = true
        compare(opacities(dots), [1, 1, 1])
    }

    function test_theDotsFollowTheDesktopsSetting() {
        Holo.reduceMotion = true
        const dots = createTemporaryObject(dotsComponent, test)
        verify(dots.reduceMotion)
        compare(opacities(dots), [1, 1, 1])
        Holo.reduceMotion = false
        verify(!dots.reduceMotion)
    }
}
