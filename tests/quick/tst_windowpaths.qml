import QtQuick
import QtTest
import Brisel

// The views a user reaches only through another page, walked from the window as the user does: the
// sidebar and the account menu to the page, then the page's own tab row or a row's menu. Nothing
// here sets a route or a tab request by hand.
TestCase {
    id: test
    name: "WindowPaths"
    when: windowShown
    width: 1320
    height: 822
    visible: true

    Component {
        id: rootView
        RootView { width: 1320; height: 822; app: testApp }
    }

    function init() {
        testApp.model.user = "ada"
        testApp.model.newChat()
        testApp.model.takeTabRequest()
    }
    function cleanup() {
        testApp.model.route = "home"
        testApp.model.takeTabRequest()
    }

    function shownPage(root, route) {
        const detail = findChild(root, "routeDetail")
        tryVerify(() => detail.page !== null && detail.page.route === route, 5000, route)
        waitForRendering(detail.page)
        return detail.page
    }
    // Opens a page of the account menu by its item, as a click on the account bar does.
    function openFromAccountMenu(root, name) {
        mouseClick(findChild(root, "accountButton"))
        const menu = findChild(root, "accountMenu")
        tryVerify(() => menu.opened)
        let item = null
        for (let i = 0; i < menu.count; ++i)
            if (menu.itemAt(i).objectName === name) item = menu.itemAt(i)
        verify(item !== null, name)
        mouseClick(item)
        tryVerify(() => !menu.visible)
    }
    function clickTab(page, label) {
        const tabs = findChild(page, "pageTabs")
        verify(tabs !== null && tabs.visible)
        const index = page.tabs.findIndex(pair => pair[1] === label)
        verify(index >= 0, label)
        const item = tabs.tabItem(index)
        verify(item !== null, label)
        mouseClick(item)
        compare(page.tab, page.tabs[index][0])
    }

    function test_paymentsServicesTabAndItsFurtherServices() {
        const root = createTemporaryObject(rootView, test)
        mouseClick(findChild(findChild(root, "sidebar"), "pageRow-payments"))
        const page = shownPage(root, "payments")
        clickTab(page, "Services")
        tryVerify(() => findChild(page, "payApis") !== null)
        const catalog = findChild(page, "payApis")
        tryVerify(() => findChild(catalog, "catalogRow") !== null)
        const more = findChild(catalog, "exploreMore")
        compare(more.text, "Explore more services")
        mouseClick(more)
        const sheet = findChild(catalog, "exploreSheet")
        tryCompare(sheet, "opened", true)
        tryVerify(() => findChild(sheet.contentItem, "exploreRow") !== null)
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "visible", false)
        compare(testApp.model.route, "payments")
    }

    function test_connectorsCataloguesAreTabsOfTheirPage_data() {
        return [{ tag: "APIs", label: "APIs", shown: "apisCatalog" },
                { tag: "Skills", label: "Skills", shown: "skillsCatalog" }]
    }
    function test_connectorsCataloguesAreTabsOfTheirPage(data) {
        const root = createTemporaryObject(rootView, test)
        openFromAccountMenu(root, "connectorsItem")
        const page = shownPage(root, "connectors")
        clickTab(page, data.label)
        tryVerify(() => findChild(page, data.shown) !== null, 5000, data.shown)
        clickTab(page, "Apps")
        tryVerify(() => findChild(page, data.shown) === null, 5000, data.shown)
    }

    function test_aWalletsMenuOpensItsReceiveAndTransferSheets_data() {
        return [{ tag: "receive", item: "menuReceive", shown: "receiveSheet" },
                { tag: "transfer", item: "menuTransfer", shown: "transferSheet" }]
    }
    function test_aWalletsMenuOpensItsReceiveAndTransferSheets(data) {
        const root = createTemporaryObject(rootView, test)
        openFromAccountMenu(root, "walletsItem")
        const page = shownPage(root, "wallets")
        tryVerify(() => findChild(page, "walletRow") !== null)
        const row = findChild(page, "walletRow")
        mouseClick(findChild(row, "walletMenuButton"))
        tryCompare(row.menu, "opened", true)
        let item = null
        for (let i = 0; i < row.menu.count; ++i)
            if (row.menu.itemAt(i).objectName === data.item) item = row.menu.itemAt(i)
        verify(item !== null, data.item)
        mouseClick(item)
        const sheet = findChild(page, "walletSheet")
        tryCompare(sheet, "opened", true)
        tryVerify(() => findChild(sheet.contentItem, data.shown) !== null, 5000, data.shown)
        const shown = findChild(sheet.contentItem, data.shown)
        if (data.tag === "receive") compare(shown.receive.walletID, row.walletID)
        else compare(shown.state.fromID, row.walletID)
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "visible", false)
    }

    // Home's quick actions go to the Wallets page and open their sheet there: a sheet opened as the
    // page appears belongs to that page, so the change of page that made it does not close it.
    function test_homesQuickActionsOpenTheirSheetOnTheWalletsPage_data() {
        return [{ tag: "receive", shown: "fundSheet" },
                { tag: "send", shown: "sendSheet" },
                { tag: "swap", shown: "swapSheet" }]
    }
    function test_homesQuickActionsOpenTheirSheetOnTheWalletsPage(data) {
        tryVerify(() => testApp.wallets.loaded && testApp.wallets.hasFunds)
        const root = createTemporaryObject(rootView, test)
        mouseClick(findChild(findChild(root, "sidebar"), "pageRow-home"))
        const home = shownPage(root, "home")
        mouseClick(findChild(home, "walletAction_" + data.tag))
        const page = shownPage(root, "wallets")
        if (data.tag === "receive") {
            tryVerify(() => findChild(root, "fundSheet") !== null && findChild(root, "fundSheet").visible, 5000)
            verify(testApp.funding.goalID.length > 0)
            wait(100)  // a change of page still on its way would close it now
            verify(findChild(root, "fundSheet") !== null && testApp.funding.goalID.length > 0)
            testApp.funding.close()
            tryVerify(() => findChild(root, "fundSheet") === null)
        } else {
            const sheet = findChild(page, "walletSheet")
            tryCompare(sheet, "opened", true)
            tryVerify(() => findChild(sheet.contentItem, data.shown) !== null, 5000, data.shown)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
        }
    }

    function test_theWideHomeShowsTheProjectsStrip() {
        calendarFixtures.setProjects(testApp.model, [["Garden", 0x15803D], ["Treasury", 0x2563EB]])
        const root = createTemporaryObject(rootView, test)
        mouseClick(findChild(findChild(root, "sidebar"), "pageRow-home"))
        const home = shownPage(root, "home")
        const strip = findChild(home, "homeProjects")
        tryVerify(() => strip.visible && strip.height > 0)
        const row = findChild(home, "projectRow_Treasury")
        tryVerify(() => row.height > 0)
        const scroller = findChild(home, "homeScroller")
        scroller.contentY = Math.max(0, Math.min(scroller.contentHeight - scroller.height,
                                                 row.mapToItem(scroller.contentItem, 0, 0).y - 100))
        mouseClick(row)
        compare(testApp.model.route, "projects")
        compare(testApp.model.projectOpen, "Treasury")
        calendarFixtures.setProjects(testApp.model, [])
    }
}
