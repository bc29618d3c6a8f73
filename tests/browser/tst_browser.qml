import QtQuick
import QtTest
import Brisel

// A local HTTPS page in the in-app browser: the page sees the EVM provider and its EIP-6963
// announcement, eth_chainId answers 0x1, a read goes to the local node, the iframe's request gets
// 4100; eth_requestAccounts raises the connect review, and approved gives the lower-case address
// and accountsChanged; Settings › Sites lists the site, and Disconnect tells the page [].
Item {
    id: root
    width: 900
    height: 700

    Component {
        id: pageView
        BrowserWebView {
            anchors.fill: parent
        }
    }
    Component {
        id: settingsPage
        SettingsPage {
            width: 700
            height: 600
        }
    }
    ApprovalLayer {
        id: approvals
        anchors.fill: parent
        z: 10
        app: browserApp
    }

    TestCase {
        id: test
        name: "Browser"
        when: windowShown

        property var seen: ({})
        property var view: null

        // Reads the page's report into `seen`.
        function read() {
            view.runJavaScript("window.state ? window.state() : '{}'", function (text) { test.seen = JSON.parse(text) })
        }
        function waitFor(check, message) {
            tryVerify(function () { read(); return check(test.seen) }, 20000, message + ": " + JSON.stringify(test.seen))
        }

        function test_page_and_connected_site() {
            verify(browserApp.browser.open(browserFixtures.pageUrl))
            const session = browserApp.browser.session
            verify(session !== null)
            view = createTemporaryObject(pageView, root, { session: session })
            verify(view !== null)

            waitFor(function (s) { return s.isBrisel === true && s.chainId !== null && s.frame !== null && s.block !== null },
                    "the page answered")
            compare(seen.announced.indexOf("Brisel") >= 0, true, "announced through EIP-6963")
            compare(seen.chainId, "0x1")
            compare(seen.connect, "0x1")
            verify(/^0x[0-9a-f]+$/.test(seen.block), "the local node answered: " + seen.block)
            compare(JSON.parse(seen.frame).error.code, 4100)
            compare(JSON.parse(seen.frame).error.message, "Brisel only answers the page itself, not embedded frames.")
            compare(session.secure, true)

            view.runJavaScript("connect()")
            tryVerify(function () { return browserApp.model.hasApproval }, 10000, "the connect review shows")
            tryVerify(function () { return approvals.sheet !== null && approvals.sheet.review.canApprove }, 10000,
                      "the review is ready")
            compare(approvals.sheet.review.title, "Connect to " + browserFixtures.host)
            approvals.sheet.review.approve()
            waitFor(function (s) { return Array.isArray(s.accounts) && s.events.length > 0 }, "connected")
            compare(seen.accounts, [browserFixtures.address])
            compare(seen.events[seen.events.length - 1], [browserFixtures.address])
            verify(session.evmConnected)
            // The sheet leaves (or says it is done, and the user closes it).
            tryVerify(function () {
                return !browserApp.model.hasApproval || (approvals.sheet !== null && approvals.sheet.review.phase === "done")
            })
            if (browserApp.model.hasApproval) approvals.sheet.review.close()
            tryVerify(function () { return !browserApp.model.hasApproval })

            const settings = createTemporaryObject(settingsPage, root, { app: browserApp, z: 5 })
            settings.tab = "sites"
            tryVerify(function () { return findChild(settings, "siteRow") !== null }, 5000, "the site is listed")
            const row = findChild(settings, "siteRow")
            compare(row.host, browserFixtures.host)
            verify(row.sub.indexOf("Main, ") === 0, row.sub)
            const disconnect = findChild(row, "disconnectSite")
            const at = disconnect.mapToItem(test, 0, 0)
            verify(disconnect.visible)
            mouseClick(disconnect)
            tryCompare(browserApp.connectedSites, "count", 0, 5000)
            waitFor(function (s) { return s.events.length > 1 }, "the page heard of the disconnection")
            compare(seen.events[seen.events.length - 1], [])
            tryVerify(function () { return findChild(settings, "sitesEmpty").visible })
            verify(!session.evmConnected)
            browserApp.browser.close()
        }
    }
}
