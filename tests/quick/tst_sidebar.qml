import QtQuick
import QtTest
import Brisel

// The sidebar in the window: its page rows, the funds card, the recent chats with their menu and
// delete confirmation, and the account bar.
TestCase {
    id: test
    name: "Sidebar"
    when: windowShown
    width: 1320
    height: 822
    visible: true

    Component {
        id: rootView
        RootView { width: 1320; height: 822; app: testApp }
    }

    Component {
        id: unloadedView
        RootView { width: 1320; height: 822; app: unloadedApp }
    }

    function init() {
        testApp.model.user = "ada"
        testApp.model.newChat()
    }

    // A saved chat with this title: sent, then committed by the next new chat.
    function saveChat(title) {
        testApp.model.sendText(title)
        testApp.model.newChat()
    }
    function chatRow(root, title) {
        const rows = findChild(root, "sidebarList").contentItem.children[0].children
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].title === title)
                return rows[i]
        }
        return null
    }

    function test_eightPageRowsEachOpenTheirPage_data() {
        return [{ tag: "projects", route: "projects" }, { tag: "automations", route: "automations" },
                { tag: "trade", route: "trade" }, { tag: "earn", route: "earn" },
                { tag: "payments", route: "payments" }, { tag: "explore", route: "explore" },
                { tag: "calendar", route: "calendar" }]
    }
    function test_eightPageRowsEachOpenTheirPage(data) {
        const root = createTemporaryObject(rootView, test)
        const sidebar = findChild(root, "sidebar")
        compare(sidebar.sideState.routes.length, 8)
        for (const hidden of ["pageRow-wallets", "pageRow-files", "pageRow-connectors", "pageRow-settings"])
            verify(!findChild(sidebar, hidden))
        const row = findChild(sidebar, "pageRow-" + data.route)
        verify(!row.active)
        mouseClick(row)
        compare(testApp.model.route, data.route)
        verify(row.active)
        verify(!findChild(sidebar, "pageRow-home").active)
    }

    function test_newChatStartsABlankChatFromAnOpenOne() {
        saveChat("Budget")
        const root = createTemporaryObject(rootView, test)
        const sidebar = findChild(root, "sidebar")
        const row = chatRow(root, "Budget")
        verify(row)
        mouseClick(row)
        verify(testApp.model.currentID.length > 0)
        verify(row.active)
        verify(!findChild(sidebar, "pageRow-home").active)
        mouseClick(findChild(sidebar, "pageRow-home"))
        compare(testApp.model.currentID, "")
        verify(findChild(sidebar, "pageRow-home").active)
    }

    // A secondary click offers the row's menu and leaves the open chat as it is.
    function test_aRightClickOnAChatRowOnlyOpensItsMenu() {
        saveChat("Recipes")
        const root = createTemporaryObject(rootView, test)
        const row = chatRow(root, "Recipes")
        compare(testApp.model.currentID, "")
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        const menu = findChild(row, "chatMenu")
        tryVerify(() => menu.opened)
        wait(50)
        compare(testApp.model.currentID, "")
        verify(!row.active)
        menu.close()
    }

    function test_deleteAsksFirstAndCancelKeepsTheChat() {
        saveChat("Trip plans")
        const root = createTemporaryObject(rootView, test)
        const sidebar = findChild(root, "sidebar")
        const count = testApp.model.recents.length
        const row = chatRow(root, "Trip plans")
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        const menu = findChild(row, "chatMenu")
        tryVerify(() => menu.opened)
        const deleteItem = findChild(menu.contentItem, "deleteItem") || menu.itemAt(1)
        deleteItem.triggered()
        compare(testApp.model.recents.length, count)
        const confirm = findChild(sidebar, "deleteConfirmation")
        tryVerify(() => confirm.opened)
        compare(findChild(confirm.contentItem, "deleteMessage").text,
                "\"Trip plans\" and its messages are removed from this device.")
        mouseClick(findChild(confirm.contentItem, "cancelDelete"))
        tryVerify(() => !confirm.visible)
        compare(testApp.model.recents.length, count)
        compare(Object.keys(sidebar.sideState.confirmDelete).length, 0)

        sidebar.sideState.askDelete(row.chatID, row.title)
        tryVerify(() => confirm.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !confirm.visible)
        compare(testApp.model.recents.length, count)

        sidebar.sideState.askDelete(row.chatID, row.title)
        tryVerify(() => confirm.opened)
        mouseClick(findChild(confirm.contentItem, "confirmDelete"))
        compare(testApp.model.recents.length, count - 1)
        verify(testApp.model.recents.indexOf("Trip plans") < 0)
    }

    function test_theFundsCardShowsTheTotalAndOpensTheWallets() {
        const root = createTemporaryObject(rootView, test)
        const card = findChild(root, "fundsCard")
        verify(card.visible)
        compare(findChild(card, "fundsTotal").text, "$12,600")
        verify(!findChild(card, "fundsPlaceholder").visible)
        testApp.model.openPage("wallets", "create")
        testApp.model.openPage("earn")
        // The creation sheet the Wallets page opened for "create" leaves with its exit motion; its
        // scrim takes clicks until it is gone.
        wait(800)
        mouseClick(card)
        compare(testApp.model.route, "wallets")
        compare(testApp.model.tabRequest, "")
    }

    function test_beforeTheWalletsLoadAPlaceholderStandsInForTheTotal() {
        const root = createTemporaryObject(unloadedView, test)
        const card = findChild(root, "fundsCard")
        verify(card.visible)
        verify(findChild(card, "fundsPlaceholder").visible)
        verify(findChild(card, "fundsPlaceholder").width > 0)
        verify(!findChild(card, "fundsTotal").visible)
        verify(!findChild(root, "walletPromptSlot").active)
    }

    function test_theAccountBarOpensPagesWithoutARow_data() {
        return [{ tag: "Files", item: "filesItem", route: "files", tab: "" },
                { tag: "Connectors", item: "connectorsItem", route: "connectors", tab: "" },
                { tag: "Settings", item: "settingsItem", route: "settings", tab: "" },
                // The settings page on screen takes its profile tab's request at once.
                { tag: "Change name", item: "changeNameItem", route: "settings", tab: "" },
                { tag: "Wallets", item: "walletsItem", route: "wallets", tab: "" }]
    }
    function test_theAccountBarOpensPagesWithoutARow(data) {
        const root = createTemporaryObject(rootView, test)
        const button = findChild(root, "accountButton")
        compare(findChild(button, "avatarLetter").text, "A")
        compare(findChild(button, "accountName").text, "ada")
        mouseClick(button)
        const menu = findChild(root, "accountMenu")
        tryVerify(() => menu.opened)
        let item = null
        for (let i = 0; i < menu.count; ++i) {
            if (menu.itemAt(i).objectName === data.item)
                item = menu.itemAt(i)
        }
        verify(item)
        if (data.item === "walletsItem")
            compare(item.detail, "$12,600")
        mouseClick(item)
        compare(testApp.model.route, data.route)
        compare(testApp.model.tabRequest, data.tab)
    }

    // The account menu stands right above the account button from its first opening on, and the
    // same menu opens each time.
    function test_theAccountMenuOpensAboveTheButton() {
        const root = createTemporaryObject(rootView, test)
        const button = findChild(root, "accountButton")
        compare(findChild(root, "accountMenu"), null)
        let first = null
        for (let round = 0; round < 2; ++round) {
            mouseClick(button)
            const menu = findChild(root, "accountMenu")
            verify(menu !== null)
            if (first === null) first = menu
            compare(menu, first)
            tryVerify(() => menu.opened)
            const top = button.mapToItem(null, 0, 0).y
            const bottom = menu.contentItem.mapToItem(null, 0, menu.contentItem.height).y + menu.bottomPadding
            verify(menu.implicitHeight > 100, "height " + menu.implicitHeight)
            verify(Math.abs(top - 4 - bottom) <= 1, "menu bottom " + bottom + ", button top " + top)
            menu.close()
            tryVerify(() => !menu.visible)
        }
    }

    function test_theWalletButtonOpensTheWallets() {
        const root = createTemporaryObject(rootView, test)
        testApp.model.openPage("trade")
        mouseClick(findChild(root, "walletButton"))
        compare(testApp.model.route, "wallets")
    }

    // The column's right edge drags it between 220 and 300; the page area follows.
    function test_theSidebarEdgeDragsItsWidthWithinTheRange() {
        const root = createTemporaryObject(rootView, test)
        const sidebar = findChild(root, "sidebar")
        const handle = findChild(root, "sidebarResize")
        const detail = findChild(root, "routeDetail")
        const start = sidebar.width
        verify(start >= 220 && start <= 300)
        mousePress(handle, 4, 400)
        mouseMove(handle, 4 + 500, 400, -1, Qt.LeftButton)
        compare(sidebar.width, 300)
        mouseMove(handle, 4 - 300, 400, -1, Qt.LeftButton)
        compare(sidebar.width, 220)
        mouseMove(handle, 4 + 270 - sidebar.width, 400, -1, Qt.LeftButton)
        compare(sidebar.width, 270)
        compare(detail.x, 270)
        mouseRelease(handle, 4 + 270 - sidebar.width, 400)
        compare(testApp.sidebarWidth.width, 270)
        testApp.sidebarWidth.drag(start)
        testApp.sidebarWidth.keep()
    }
}
