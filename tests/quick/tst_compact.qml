import QtQuick
import QtTest
import Brisel

// The phone layout: the tab capsule follows and sets the page, the header's buttons, and the
// drawer that opens from the menu button and closes by a tap on the dimmed page or a drag.
TestCase {
    id: test
    name: "CompactShell"
    when: windowShown
    width: 420
    height: 820
    visible: true

    Component {
        id: phone
        RootView { width: 420; height: 820; app: testApp; forcePhone: true }
    }

    function init() {
        testApp.model.user = "ada"
        testApp.model.newChat()
        testApp.model.drawerOpen = false
    }

    function test_tabsFollowAndSetThePage() {
        const root = createTemporaryObject(phone, test)
        verify(findChild(root, "sidebar") === null, "the phone layout makes no sidebar")
        const shell = findChild(root, "compactShell")
        compare(findChild(root, "pageToasts").bottomInset, 96)
        testApp.model.openPage("calendar")
        verify(findChild(shell, "tab-chat").selected)
        mouseClick(findChild(shell, "tab-chat"))
        compare(testApp.model.route, "calendar")
        mouseClick(findChild(shell, "tab-trade"))
        compare(testApp.model.route, "trade")
        verify(findChild(shell, "tab-trade").selected)
        compare(findChild(shell, "compactPage").page.route, "trade")
        testApp.model.openPage("wallets")
        mouseClick(findChild(shell, "tab-chat"))
        compare(testApp.model.route, "home")
        testApp.model.openPage("earn")
        mouseClick(findChild(shell, "newChatButton"))
        compare(testApp.model.route, "home")
        verify(findChild(shell, "tab-chat").selected)
    }

    function test_theDrawerOpensFromTheMenuAndClosesOnTheScrim() {
        const root = createTemporaryObject(phone, test)
        const shell = findChild(root, "compactShell")
        const panel = findChild(shell, "drawerPanel")
        verify(!findChild(shell, "drawerLayer").visible)
        mouseClick(findChild(shell, "menuButton"))
        verify(testApp.model.drawerOpen)
        tryCompare(panel, "x", 0)
        fuzzyCompare(findChild(shell, "scrim").opacity, 0.3, 0.001)
        // A tap on the dimmed tab bar only closes the drawer.
        mouseClick(shell, 400, 790)
        verify(!testApp.model.drawerOpen)
        compare(testApp.model.route, "home")
        tryCompare(panel, "x", -312)
        tryVerify(() => !findChild(shell, "drawerLayer").visible)
    }

    function test_aSidebarRowInTheDrawerClosesIt() {
        const root = createTemporaryObject(phone, test)
        const shell = findChild(root, "compactShell")
        testApp.model.drawerOpen = true
        const drawerSidebar = findChild(shell, "drawerSidebar")
        mouseClick(findChild(drawerSidebar, "pageRow-explore"))
        compare(testApp.model.route, "explore")
        verify(!testApp.model.drawerOpen)
        verify(findChild(shell, "tab-chat").selected)
    }

    function test_draggingTheDrawerBackClosesIt() {
        const root = createTemporaryObject(phone, test)
        const shell = findChild(root, "compactShell")
        const panel = findChild(shell, "drawerPanel")
        testApp.model.drawerOpen = true
        tryCompare(panel, "x", 0)
        // A short slow pull springs back open.
        mouseDrag(panel, 250, 400, -60, 0, Qt.LeftButton, Qt.NoModifier, 400)
        tryVerify(() => !shell.shellState.dragging)
        verify(testApp.model.drawerOpen)
        // A long pull past half the drawer closes it.
        mouseDrag(panel, 280, 400, -240, 0, Qt.LeftButton, Qt.NoModifier, 100)
        tryVerify(() => !testApp.model.drawerOpen)
        // A vertical movement never moves the panel.
        testApp.model.drawerOpen = true
        tryCompare(panel, "x", 0)
        mouseDrag(panel, 150, 600, 5, -200, Qt.LeftButton, Qt.NoModifier, 100)
        verify(testApp.model.drawerOpen)
        compare(shell.shellState.drag, 0)
    }

    // The Chat tab holds the whole chat: the thread, the composer with its mode menu and prompt, and
    // the cloud state the proof chips read, at the narrow margins.
    function test_theChatTabHostsTheChat() {
        const root = createTemporaryObject(phone, test)
        const shell = findChild(root, "compactShell")
        const page = findChild(shell, "compactPage")
        tryVerify(() => page.page && page.page.route === "home")
        // The empty thread shows the home page, with the chat's composer.
        const home = page.page
        compare(home.objectName, "homePage")
        verify(home.compact)
        compare(home.app, testApp)
        verify(findChild(home, "modeMenu").visible)
        verify(findChild(home, "modelPromptSlot") !== null)
        testApp.model.sendText("Hello from the phone")
        // The first message brings the chat in its place.
        tryVerify(() => page.page && page.page.objectName !== "homePage" && page.page.list.count > 0)
        const chat = page.page
        verify(chat.compact)
        compare(chat.app, testApp)
        compare(chat.thread.cloud, testApp.cloud)
        // The settings page opened from the drawer gets its panes' state too.
        testApp.model.openPage("settings", "cloud")
        tryVerify(() => page.page && page.page.route === "settings")
        compare(page.page.app, testApp)
    }
}
