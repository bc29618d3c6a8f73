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
