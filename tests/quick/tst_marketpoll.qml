import QtQuick
import QtTest
import Brisel

// The market poll as a view attaches it: it runs while its view is visible and its window shown,
// through its due signal, and a backing-off poll waits for the view's answer.
TestCase {
    id: test
    name: "MarketPoll"
    when: windowShown
    width: 200
    height: 200
    visible: true

    Component {
        id: polled
        Item {
            id: view
            property int runs: 0
            property alias poll: poll
            visible: false
            MarketPoll {
                id: poll
                seconds: 10
                active: view.visible
                onDue: view.runs += 1
            }
        }
    }

    Component {
        id: declaredActive
        Item {
            id: shown
            property int runs: 0
            property alias poll: declared
            MarketPoll {
                id: declared
                active: true
                pollId: "BTC"
                seconds: 5
                onDue: shown.runs += 1
            }
        }
    }

    function test_aDeclaredPollRunsOnceAtCreation() {
        const view = createTemporaryObject(declaredActive, test)
        compare(view.runs, 1)
        compare(view.poll.running, true)
    }

    function test_runsWhileVisible() {
        const view = createTemporaryObject(polled, test)
        compare(view.runs, 0)
        compare(view.poll.running, false)
        view.visible = true
        compare(view.runs, 1)
        compare(view.poll.running, true)
        view.poll.windowShown = false
        compare(view.poll.running, false)
        view.poll.windowShown = true
        compare(view.runs, 2)
        view.poll.pollId = "ETH"
        compare(view.runs, 3)
        view.poll.backingOff = true
        view.poll.finished(false)
        view.visible = false
        compare(view.poll.running, false)
    }
}
