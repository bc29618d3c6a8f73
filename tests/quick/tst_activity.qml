import QtQuick
import QtTest
import Brisel

// The activity list over the test app's feed and its two wallets: the five states of the list
// through a held load, the network filter, the retry from the failure note, and a tapped row.
TestCase {
    id: test
    name: "ActivityList"
    when: windowShown
    width: 640
    height: 700
    visible: true

    Component {
        id: listView
        Item {
            width: 640
            height: 700
            property alias list: list
            ActivityList {
                id: list
                x: 20
                width: 600
                visible: false
                app: testApp
            }
        }
    }
    SignalSpy { id: opened; signalName: "open" }

    function make() {
        const root = createTemporaryObject(listView, test)
        tryCompare(testApp.wallets, "walletCount", 2)
        opened.clear()
        opened.target = root.list
        return root.list
    }
    function shown(list, name) { const item = findChild(list, name); return item !== null && item.visible }
    function rows(list) {
        let out = []
        const walk = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                // Rows kept for reuse are hidden.
                if (child.objectName === "activityRow" && child.visible) out.push(child)
                walk(child)
            }
        }
        walk(list)
        return out
    }

    // Runs first (the names sort it so): the feed has not loaded in this file yet.
    function test_a_theFiveStates() {
        const list = make()
        compare(findChild(list, "activityCount").text, "")
        verify(!shown(list, "activityLoading"))
        verify(!shown(list, "activityEmpty"))
        verify(!shown(list, "activitySource"))

        activityFixtures.hold(true)
        list.visible = true  // shown: it asks the feed to load
        tryCompare(testApp.activity, "loading", true)
        compare(findChild(list, "activityCount").text, "")
        verify(shown(list, "activityLoading"))
        compare(findChild(list, "activityLoading").text, "Reading your history")
        verify(!shown(list, "activitySource"))
        compare(findChild(list, "refreshActivity").enabled, false)

        activityFixtures.release()
        tryCompare(testApp.activity, "loading", false)
        compare(findChild(list, "activityCount").text, "Nothing yet")
        verify(!shown(list, "activityLoading"))
        verify(shown(list, "activityEmpty"))
        compare(findChild(list, "activityEmpty").text,
                "Deposits, sends and swaps show here. Solana and VESK come straight from the chain.")
        verify(shown(list, "activitySource"))
        compare(findChild(list, "activitySource").text,
                "Solana and VESK from the chain. Base, Arbitrum and Ethereum show what Brisel did on this device.")

        activityFixtures.hold(true)
        mouseClick(findChild(list, "refreshActivity"))
        tryCompare(testApp.activity, "loading", true)
        compare(findChild(list, "activityCount").text, "Nothing yet")
        verify(shown(list, "activityLoading"))  // loading wins over the empty note
        verify(!shown(list, "activityEmpty"))
        verify(shown(list, "activitySource"))
        activityFixtures.release()
        tryCompare(testApp.activity, "loading", false)

        activityFixtures.record("dep-base", "deposit", "base", 1, 100, "Confirmed", 1)
        tryCompare(findChild(list, "activityCount"), "text", "1 recent")
        verify(!shown(list, "activityLoading"))
        verify(!shown(list, "activityEmpty"))
        // The list places its rows at its next layout, before the frame is drawn.
        tryVerify(() => rows(list).length === 1)
    }

    function test_b_theNetworkFilter() {
        const list = make()
        list.visible = true
        activityFixtures.record("dep-sol", "received", "solana", 2, 3, "Pending", 2)
        tryCompare(findChild(list, "activityCount"), "text", "2 recent")
        const filter = findChild(list, "activityFilter")
        compare(findChild(filter, "filterName").text, "All networks")
        verify(findChild(filter, "filterAllLogos").visible)
        mouseClick(filter)
        tryCompare(filter.menu, "opened", true)
        const solana = findChild(filter.menu.contentItem, "network-solana")
        verify(solana !== null)
        mouseClick(solana)
        tryCompare(filter.menu, "opened", false)
        compare(list.listState.chainID, "solana")
        compare(findChild(filter, "filterName").text, "Solana")
        verify(findChild(filter, "filterLogo").visible)
        compare(findChild(list, "activityCount").text, "1 recent")
        tryVerify(() => rows(list).length === 1 && rows(list)[0].what === "Row dep-sol")
        compare(rows(list)[0].status, "Pending")

        mouseClick(filter)
        tryCompare(filter.menu, "opened", true)
        mouseClick(findChild(filter.menu.contentItem, "network-polygon"))
        tryCompare(filter.menu, "opened", false)
        compare(findChild(list, "activityCount").text, "Nothing yet")
        verify(shown(list, "activityEmpty"))

        mouseClick(filter)
        tryCompare(filter.menu, "opened", true)
        mouseClick(findChild(filter.menu.contentItem, "allNetworks"))
        tryCompare(filter.menu, "opened", false)
        compare(list.listState.chainID, "")
        compare(findChild(list, "activityCount").text, "2 recent")
    }

    function test_c_retryFromTheFailureNote() {
        const list = make()
        list.visible = true
        activityFixtures.failHyperliquid(true)
        mouseClick(findChild(list, "refreshActivity"))
        tryVerify(() => shown(list, "activityFailure"))
        compare(findChild(list, "activityFailure").text, "Couldn't read all of the Hyperliquid history")
        verify(shown(list, "activitySource"))
        activityFixtures.failHyperliquid(false)
        mouseClick(findChild(findChild(list, "activityFailure"), "retryButton"))
        tryVerify(() => !shown(list, "activityFailure"))
    }

    function test_d_aTapOpensTheRowOnce() {
        const list = make()
        list.visible = true
        tryVerify(() => rows(list).length > 0)
        const row = rows(list)[0]
        mouseClick(row)
        compare(opened.count, 1)
        compare(opened.signalArguments[0][0], "dep-base")  // the newest
    }
}
