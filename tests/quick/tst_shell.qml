import QtQuick
import QtTest
import Brisel

// The window's behaviour that lives in QML: which page a route shows, which toast shows where, and
// what the menu commands do.
TestCase {
    id: test
    name: "Shell"
    when: windowShown
    width: 1320
    height: 822

    Component {
        id: rootView
        RootView { width: 1320; height: 822; app: testApp }
    }
    Component {
        id: mainWindow
        MainWindow { app: testApp }
    }
    Component {
        id: orphanWindow
        MainWindow { app: null }
    }

    function init() {
        testApp.model.user = "Ada"
        testApp.model.newChat()
        testApp.toasts.dismiss()
        testApp.toasts.sheetsOpen = 0
    }

    function test_welcomeShowsWhileTheNameIsEmpty() {
        const root = createTemporaryObject(rootView, test)
        testApp.model.user = ""
        verify(root.welcome)
        testApp.model.user = "Ada"
        verify(!root.welcome)
    }

    function test_eachRouteShowsItsPage_data() {
        return ["home", "projects", "automations", "trade", "earn", "payments", "explore", "calendar",
                "wallets", "connectors", "files", "settings"].map(route => ({ tag: route, route: route }))
    }
    function test_eachRouteShowsItsPage(data) {
        const root = createTemporaryObject(rootView, test)
        const detail = findChild(root, "routeDetail")
        testApp.model.route = data.route
        compare(detail.page.route, data.route)
        compare(detail.page.title, Ui.routeTitle(data.route))
        verify(detail.page.title.length > 0)
    }

    function test_theToastShowsOnThePageUnlessASheetIsOpen() {
        const root = createTemporaryObject(rootView, test)
        const host = findChild(root, "pageToasts")
        verify(!host.showing)
        testApp.toasts.show("Swap failed", "")
        verify(host.showing)
        compare(testApp.toasts.kind, "error")
        testApp.toasts.sheetOpened()
        verify(!host.showing)
        verify(testApp.toasts.hasToast)
        testApp.toasts.sheetClosed()
        verify(host.showing)
    }

    function test_theTapAreaCoversTheBandAndDismisses() {
        const root = createTemporaryObject(rootView, test)
        const host = findChild(root, "pageToasts")
        testApp.toasts.show("Copied", "")
        compare(testApp.toasts.kind, "info")
        const view = findChild(host, "toastView")
        verify(view)
        // beside the narrow pill, inside its 440-point band
        // The tap area is the whole band, wider than the short toast's pill.
        const area = findChild(view, "toastTapArea")
        compare(area.width, 440)
        verify(findChild(view, "toastPill").width < 200)
        area.clicked(null)
        verify(!testApp.toasts.hasToast)
        verify(!host.showing)
    }

    function test_aNewToastIsANewView() {
        const root = createTemporaryObject(rootView, test)
        const host = findChild(root, "pageToasts")
        testApp.toasts.show("First", "")
        const first = findChild(host, "toastView")
        testApp.toasts.show("Preparing…", "")
        const second = findChild(host, "toastView")
        verify(second !== first)
        compare(second.kind, "progress")
    }

    function test_focusChatBoxGoesHomeOnlyFromPagesWithoutTheComposer_data() {
        return [{ tag: "trade", route: "trade", after: "home" },
                { tag: "projects", route: "projects", after: "projects" },
                { tag: "automations", route: "automations", after: "automations" },
                { tag: "settings", route: "settings", after: "home" }]
    }
    function test_focusChatBoxGoesHomeOnlyFromPagesWithoutTheComposer(data) {
        const window = createTemporaryObject(mainWindow, test)
        testApp.model.route = data.route
        const tick = testApp.model.focusTick
        window.focusChatBox()
        compare(testApp.model.focusTick, tick + 1)
        compare(testApp.model.route, data.after)
    }

    function test_goMenuOpensPagesAndHomeStartsANewChat() {
        const window = createTemporaryObject(mainWindow, test)
        testApp.model.openPage("wallets")
        window.go("earn")
        compare(testApp.model.route, "earn")
        window.go("home")
        compare(testApp.model.route, "home")
        compare(testApp.model.inChat, false)
        compare(Ui.goRoutes().length, 9)
    }

    // The menus' rows come once the window has drawn its first frame, or when a menu opens before
    // that; either way each row once, in its place.
    function test_theMenusGetTheirRowsOnce_data() {
        return [{ tag: "after the first frame", shown: true },
                { tag: "when the Go menu opens first", shown: false, opens: 3 },
                { tag: "when the File menu opens first", shown: false, opens: 0 }]
    }
    function test_theMenusGetTheirRowsOnce(data) {
        const window = createTemporaryObject(mainWindow, test, { visible: data.shown })
        const bar = window.menuBar
        if (data.shown) {
            tryVerify(() => window.menuRowsMade)
        } else {
            wait(50)
            verify(!window.menuRowsMade)
            compare(bar.menuAt(0).count, 0)
            bar.menuAt(data.opens).open()
            verify(window.menuRowsMade)
            bar.menuAt(data.opens).close()
        }
        window.makeMenuRows()
        const rows = menu => {
            const out = []
            for (let i = 0; i < menu.count; ++i) out.push(menu.itemAt(i).text || "-")
            return out
        }
        compare(rows(bar.menuAt(0)), ["New Chat", "Settings…", "-", "Quit"])
        compare(rows(bar.menuAt(1)), ["Focus Chat Box", "Stop Reply"])
        compare(rows(bar.menuAt(2)), ["Toggle Sidebar"])
        compare(rows(bar.menuAt(3)), ["Home"].concat(Ui.goRoutes().slice(1).map(route => Ui.routeTitle(route)),
                                                    ["-", "Connectors", "Files"]))
        compare(bar.menuAt(3).itemAt(1).hint, Ui.shortcutText("Ctrl+2"))
        compare(bar.menuAt(0).itemAt(0).hint, Ui.shortcutText("Ctrl+N"))
        // A row does what its command does.
        bar.menuAt(3).itemAt(1).triggered()
        compare(testApp.model.route, Ui.goRoutes()[1])
        bar.menuAt(3).itemAt(11).triggered()
        compare(testApp.model.route, "files")
        bar.menuAt(0).itemAt(1).action.trigger()
        compare(testApp.model.route, "settings")
    }

    // The menus' commands answer their shortcuts anywhere in the window.
    function test_theMenusCommandsAnswerTheirShortcuts() {
        const window = createTemporaryObject(mainWindow, test)
        window.requestActivate()
        tryCompare(window, "active", true)
        testApp.model.route = "home"
        keyClick(Qt.Key_Comma, Qt.ControlModifier)
        compare(testApp.model.route, "settings")
        tryVerify(() => window.menuRowsMade)
        testApp.model.openPage("wallets")
        keyClick(Qt.Key_N, Qt.ControlModifier)
        compare(testApp.model.route, "home")
        compare(testApp.model.inChat, false)
    }

    function test_commandsAreOffWithoutAModel() {
        const window = createTemporaryObject(orphanWindow, test)
        verify(!window.ready)
        const window2 = createTemporaryObject(mainWindow, test)
        verify(window2.ready)
    }
}
