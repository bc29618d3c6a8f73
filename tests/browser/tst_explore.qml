import QtQuick
import QtTest
import Brisel

// The Explore page over the real browser and a local HTTPS page: it opens on New; typing shows All;
// Return on the page's bare host opens the browser page; back and forward follow the history; the
// page menu saves and removes the site and copies the link; closing the browser returns to the same
// tab; the add-site sheet adds a site and opens it; a card's Open opens its dapp.
Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: explorePage
        ExplorePage {
            anchors.fill: parent
            app: browserApp
        }
    }

    TestCase {
        id: test
        name: "Explore"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }
        function trigger(menu, name) {
            const item = findChild(menu, name)
            verify(item !== null && item.visible, name)
            item.triggered()
        }
        function cleanup() {
            browserApp.browser.close()
            while (browserApp.savedSites.count > 0) browserApp.savedSites.remove(browserApp.savedSites.data(browserApp.savedSites.index(0, 0), 257))
        }

        function test_1_directoryAndBrowser() {
            const page = createTemporaryObject(explorePage, root)
            verify(page !== null)
            compare(page.state.tab, "new")
            tryVerify(function () { return findChild(page, "newGrid") !== null })
            const grid = findChild(page, "newGrid")
            compare(grid.dapps.length, page.state.newDapps.length)
            verify(grid.dapps.every(function (d) { return d.isNew }))

            const field = findChild(page, "exploreSearchField")
            mouseClick(field)
            typeText(browserFixtures.hostPort)
            compare(page.state.tab, "all")
            compare(page.state.q, browserFixtures.hostPort)
            tryVerify(function () { return findChild(page, "typedSiteRow") !== null && findChild(page, "typedSiteRow").visible })
            keyClick(Qt.Key_Return)
            tryVerify(function () { return browserApp.browser.session !== null })
            compare(page.state.q, "")
            tryVerify(function () { return findChild(page, "browserFrame") !== null })
            const session = browserApp.browser.session
            tryCompare(session, "title", "Brisel test dapp", 20000)
            verify(session.url.indexOf(browserFixtures.hostPort) >= 0, session.url)

            // History.
            const frame = findChild(page, "browserFrame")
            const back = findChild(frame, "back")
            const forward = findChild(frame, "forward")
            compare(back.enabled, false)
            compare(back.opacity, 0.35)
            session.load(browserFixtures.pageUrl + "second")
            tryCompare(session, "title", "Second page", 20000)
            tryCompare(back, "enabled", true)
            // The shown address: the host, then the path (never the query).
            compare(findChild(frame, "shownHost").text, browserFixtures.host)
            compare(findChild(frame, "shownPath").text, "/second")
            mouseClick(back)
            tryCompare(session, "title", "Brisel test dapp", 20000)
            tryCompare(forward, "enabled", true)
            mouseClick(forward)
            tryCompare(session, "title", "Second page", 20000)

            // The page menu: save, copy, remove.
            const menu = frame.menu
            menu.popup()
            trigger(menu, "toggleSaved")
            verify(browserApp.savedSites.contains(session.url))
            compare(browserApp.savedSites.count, 1)
            tryCompare(browserApp.toasts, "text", "Added to Your sites")
            compare(findChild(menu, "toggleSaved").text, "Remove from Your sites")
            menu.popup()
            trigger(menu, "copyLink")
            compare(Ui.clipboardText(), session.url)
            menu.popup()
            trigger(menu, "toggleSaved")
            compare(browserApp.savedSites.count, 0)
            menu.close()

            // Closing returns to the same tab.
            mouseClick(findChild(frame, "closeBrowser"))
            tryVerify(function () { return browserApp.browser.session === null })
            tryVerify(function () { return findChild(page, "exploreDirectory") !== null })
            compare(page.state.tab, "all")
        }

        function test_2_addSiteSheetAndCards() {
            const page = createTemporaryObject(explorePage, root)
            tryVerify(function () { return findChild(page, "addSite") !== null })
            mouseClick(findChild(page, "addSite"))
            tryVerify(function () { return page.sheet !== null })
            const sheet = page.sheet
            const status = findChild(sheet, "statusText")
            compare(status.text, "Enter an address like example.com")
            compare(findChild(sheet, "addAndOpen").enabled, false)
            typeText("nodot")
            compare(status.text, "That isn't a web address yet")
            findChild(sheet, "siteField").text = ""
            typeText(browserFixtures.hostPort)
            compare(status.text, browserFixtures.host)
            mouseClick(findChild(sheet, "addAndOpen"))
            tryVerify(function () { return browserApp.browser.session !== null })
            verify(browserApp.savedSites.contains(browserFixtures.pageUrl))
            compare(browserApp.savedSites.data(browserApp.savedSites.index(0, 0), 257),
                    "https://" + browserFixtures.hostPort)
            tryVerify(function () { return page.sheet === null })
            browserApp.browser.close()
            tryVerify(function () { return findChild(page, "exploreDirectory") !== null })

            // The saved site's chip; then a card's Open opens its dapp.
            tryVerify(function () { return findChild(page, "siteChip") !== null })
            const card = findChild(page, "exploreCard")
            verify(card !== null)
            const open = findChild(card, "openDapp")
            mouseClick(open)
            tryVerify(function () { return browserApp.browser.session !== null })
            compare(browserApp.browser.session.url, page.state.siteOf(card.dapp.name))
            browserApp.browser.close()
        }
    }
}
