import QtQuick
import QtTest
import Brisel

// Earn's "Open" (a pool's project site, a Solana lender's app) opens the site in the in-app browser,
// where the page meets the wallet's provider, and shows the browser's page; anything but an https
// address opens nothing.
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
        id: defiView
        EarnDeFi { width: 800; app: browserApp }
    }

    TestCase {
        id: test
        name: "EarnOpen"
        when: windowShown

        property var seen: ({})

        function cleanup() { browserApp.browser.close() }

        function test_openShowsTheSiteInTheAppsBrowser() {
            browserApp.model.route = "earn"
            browserApp.earn.openSite(browserFixtures.pageUrl)
            const session = browserApp.browser.session
            verify(session !== null, "a page session opened")
            verify(session.url.indexOf(browserFixtures.hostPort) >= 0, session.url)
            compare(browserApp.model.route, "explore")

            const view = createTemporaryObject(pageView, root, { session: session })
            verify(view !== null)
            tryVerify(function () {
                view.runJavaScript("window.state ? window.state() : '{}'", function (text) { test.seen = JSON.parse(text) })
                return test.seen.isBrisel === true
            }, 20000, "the page sees the wallet's provider")
        }

        // The way a user gets there: a pool's row opens its detail, whose Open shows the project's
        // site in the app's browser.
        function test_aPoolsOpenButtonShowsItsSiteInTheAppsBrowser() {
            browserApp.model.route = "earn"
            const list = createTemporaryObject(defiView, root)
            const rows = findChild(list, "defiRows")
            tryVerify(() => rows.count > 0)
            let index = -1
            for (let i = 0; i < rows.count; ++i)
                if (rows.model.get(i).pool === "lido-steth") index = i
            verify(index >= 0, "the staking pool is listed")
            rows.positionViewAtIndex(index, ListView.Beginning)
            tryVerify(() => rows.itemAtIndex(index) !== null)
            const row = rows.itemAtIndex(index)
            // The list is as tall as its rows: it moves up until the row is in the window.
            list.y = -row.mapToItem(list, 0, 0).y + 40
            waitForRendering(list)
            mouseClick(findChild(row, "poolRowHead"))
            tryVerify(() => findChild(row, "poolOpen") !== null && findChild(row, "poolOpen").visible)
            const open = findChild(row, "poolOpen")
            tryVerify(() => open.height > 0)
            compare(open.text, "Open Lido")
            waitForRendering(list)
            mouseClick(open)
            const session = browserApp.browser.session
            verify(session !== null, "a page session opened")
            verify(session.url.indexOf("stake.lido.fi") >= 0, session.url)
            compare(browserApp.model.route, "explore")
        }

        function test_onlyHttpsAddressesOpen_data() {
            return [
                { tag: "plain http", url: "http://" + browserFixtures.hostPort + "/" },
                { tag: "a file", url: "file:///etc/hostname" },
                { tag: "empty", url: "" },
            ]
        }
        function test_onlyHttpsAddressesOpen(data) {
            browserApp.model.route = "earn"
            browserApp.earn.openSite(data.url)
            compare(browserApp.browser.session, null)
            compare(browserApp.model.route, "earn")
        }
    }
}
