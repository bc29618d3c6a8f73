import QtQuick
import QtQuick.Templates as T
import QtTest
import Brisel

// The Connectors page over a tool server made with the official MCP SDK (TLS on 127.0.0.1): adding
// a server through the sheet, opening it, running its tools with typed fields, going back, removing
// it; the first opening after the store is built anew; the tab requests; the calendar row in each
// access state; and a reply of markup that must not fetch anything.
TestCase {
    id: test
    name: "Connectors"
    when: windowShown
    width: 1000
    height: 800
    visible: true

    Component {
        id: pageView
        Item {
            property alias page: page
            property AppRoot app: null
            width: 1000
            height: 800
            ConnectorsPage { id: page; anchors.fill: parent; app: parent.app }
        }
    }
    Component {
        id: calendarRow
        CalendarRow { width: 600 }
    }
    SignalSpy { id: allowSpy; signalName: "allowAsked" }
    SignalSpy { id: settingsSpy; signalName: "settingsAsked" }

    function overlayChild(name) { return findChild(test.T.Overlay.overlay, name) }
    function itemsNamed(item, name, out) {
        out = out || []
        if (!item) return out
        if (item.objectName === name) out.push(item)
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) itemsNamed(kids[i], name, out)
        return out
    }
    function page(app) { return createTemporaryObject(pageView, test, { app: app }) }
    function type(field, text) {
        const input = field.input
        input.forceActiveFocus()
        input.selectAll()
        if (text.length === 0) { keyClick(Qt.Key_Delete); return }
        for (const c of text) keyClick(c)
    }
    function fieldNamed(container, param) {
        return findChild(findChild(container, "param_" + param), "paramField")
    }
    // Types `values` ({param: text}) into the runner and runs; answers the runner's state once done.
    function run(runner, values) {
        for (const name in values) type(fieldNamed(runner, name), values[name])
        const button = findChild(runner, "runButton")
        tryVerify(() => button.enabled)
        button.clicked()  // the sheet's body may have scrolled it out of the pointer's reach
        verify(runner.runState.busy)
        compare(findChild(runner, "busyButtonLabel").text, "Running")
        tryCompare(runner.runState, "busy", false, 20000)
        return runner.runState
    }

    function test_addOpenRunBackAndRemove() {
        const app = connectorFixtures.app
        const root = page(app)
        const state = root.page.pageModel
        verify(findChild(root.page, "addServerRow").visible)
        mouseClick(findChild(root.page, "addMCPButton"))
        tryCompare(state, "sheetCase", "addMCP")
        compare(state.sheetId, "m")
        const sheet = overlayChild("addMCPSheet")
        verify(sheet !== null)
        const button = findChild(sheet, "addButton")
        const url = findChild(sheet, "urlField")

        // Nine characters leave the button off, ten (spaces too) turn it on.
        type(url, "https://1")
        compare(sheet.adder.url, "https://1")
        verify(!button.enabled)
        keyClick(" ")
        verify(button.enabled)

        // Plain http is refused with the store's sentence; both fields keep what was typed.
        type(url, connectorFixtures.httpUrl())
        type(findChild(sheet, "tokenField"), "")
        mouseClick(button)
        tryCompare(findChild(sheet, "addError"), "text", "Enter the server's https:// address.")
        verify(findChild(sheet, "addError").visible)
        compare(sheet.adder.url, connectorFixtures.httpUrl())

        // The real address: "Connecting" while it runs, then the sheet goes and the toast counts.
        type(url, connectorFixtures.url())
        mouseClick(button)
        compare(sheet.adder.busy, true)
        compare(findChild(sheet, "busyButtonLabel").text, "Connecting")
        verify(!button.enabled)
        compare(sheet.adder.error, "")
        tryCompare(state, "sheetOpen", false, 20000)
        tryCompare(app.toasts, "text", "peer-tools added, 8 tools")
        app.toasts.dismiss()
        compare(state.servers.length, 1)
        compare(state.servers[0].subtitle, "8 tools")
        verify(!findChild(root.page, "addServerRow").visible)

        // Its sheet lists the tools at once: the add stored them, so nothing is asked.
        mouseClick(itemsNamed(root.page, "serverRow")[0])
        tryCompare(state, "sheetCase", "server")
        compare(state.sheetId, state.servers[0].id)
        const server = overlayChild("serverSheet")
        compare(server.server.status, "listed")
        compare(server.server.title, "peer-tools")
        compare(server.server.subtitle, "127.0.0.1")
        const rows = itemsNamed(server, "toolRow")
        compare(rows.length, 8)
        compare(rows[0].name, "echo")
        compare(rows.find(r => r.name === "sound").hasDescription, false)

        // A tool with typed fields: each value goes by its parameter's type.
        rows.find(r => r.name === "types").clicked()  // below the fold of the sheet
        tryVerify(() => findChild(server, "toolRunner") !== null)
        let runner = findChild(server, "toolRunner")
        tryCompare(findChild(server, "sheetBack"), "opacity", 1)
        compare(findChild(findChild(runner, "param_n"), "fieldTrailing").text, "number")
        compare(findChild(runner, "param_i").label, "i (optional)")
        compare(findChild(runner, "param_n").label, "n")
        verify(!findChild(runner, "runButton").enabled)  // n is required
        verify(!findChild(runner, "outputBox").visible)
        let result = run(runner, { n: "2.5", i: "-7", b: "YES", a: "[1, 2]" })
        compare(result.output, '{"a":[1,2],"b":true,"i":-7,"n":2.5}')
        compare(result.failed, false)
        verify(findChild(runner, "outputBox").visible)
        compare(findChild(runner, "toolOutput").color, Theme.text)
        // Text that does not convert goes as text; an emptied optional field is left out.
        result = run(runner, { n: "2,5", i: "7.0", b: " true", a: "" })
        compare(result.output, '{"b":false,"i":"7.0","n":"2,5"}')
        // A number the encoder refuses: the client's sentence, in red.
        result = run(runner, { n: "inf" })
        compare(result.output, "Couldn't encode the request.")
        compare(result.failed, true)
        compare(findChild(runner, "toolOutput").color, Theme.red)

        // Back: the same list, nothing asked again; the tool opens fresh.
        mouseClick(findChild(server, "sheetBack"))
        tryCompare(server, "toolName", "")
        compare(server.server.status, "listed")
        tryVerify(() => findChild(server, "toolRunner") === null)

        // A tool's own failure shows its text in red.
        itemsNamed(server, "toolRow").find(r => r.name === "fail").clicked()
        tryVerify(() => findChild(server, "toolRunner") !== null)
        runner = findChild(server, "toolRunner")
        result = run(runner, {})
        compare(result.output, "Something broke")
        compare(result.failed, true)
        compare(findChild(runner, "toolOutput").color, Theme.red)

        // Markup in a reply is text: nothing is fetched from the address it names.
        mouseClick(findChild(server, "sheetBack"))
        tryCompare(server, "toolName", "")
        itemsNamed(server, "toolRow").find(r => r.name === "page").clicked()
        tryVerify(() => findChild(server, "toolRunner") !== null)
        runner = findChild(server, "toolRunner")
        result = run(runner, {})
        verify(result.output.indexOf("<img src=\"http://127.0.0.1:") === 0)
        compare(findChild(runner, "toolOutput").text, result.output)
        wait(500)
        compare(connectorFixtures.pixelRequests(), 0)

        // Removal: at once, the toast names the server, and the list is empty again.
        mouseClick(findChild(server, "sheetBack"))
        tryCompare(server, "toolName", "")
        findChild(server, "removeServer").clicked()  // under the rows, past the fold
        tryCompare(state, "sheetOpen", false)
        tryCompare(app.toasts, "text", "peer-tools removed")
        app.toasts.dismiss()
        compare(state.servers.length, 0)
        verify(findChild(root.page, "addServerRow").visible)
    }

    function test_theFirstOpeningAfterARestartLoads() {
        const first = page(connectorFixtures.app)
        first.page.pageModel.openAdd()
        const sheet = overlayChild("addMCPSheet")
        sheet.adder.url = connectorFixtures.url()
        sheet.adder.add()
        tryCompare(first.page.pageModel, "sheetOpen", false, 20000)
        first.destroy()
        wait(0)

        connectorFixtures.rebuild()
        const app = connectorFixtures.app
        const root = page(app)
        const state = root.page.pageModel
        compare(state.servers.length, 1)
        compare(state.servers[0].subtitle, "127.0.0.1")  // no list yet this run: the host
        state.openServer(state.servers[0].id)
        const server = overlayChild("serverSheet")
        compare(server.server.status, "loading")
        verify(findChild(server, "toolsLoading").visible)
        tryCompare(server.server, "status", "listed", 20000)
        verify(!findChild(server, "toolsLoading").visible)
        compare(state.servers[0].subtitle, "8 tools")
        server.server.remove()
        tryCompare(state, "sheetOpen", false)
    }

    // An add or a run whose sheet goes first still ends: the add in the store (and its toast), the
    // run's answer nowhere.
    function test_workOutlivesItsSheet() {
        const app = connectorFixtures.app
        const root = page(app)
        const state = root.page.pageModel
        state.openAdd()
        const sheet = overlayChild("addMCPSheet")
        sheet.adder.url = "  " + connectorFixtures.url() + "\n"
        sheet.adder.add()
        verify(sheet.adder.busy)
        state.closeSheet()
        tryVerify(() => overlayChild("addMCPSheet") === null)
        tryCompare(state.servers, "length", 1, 20000)
        tryCompare(app.toasts, "text", "peer-tools added, 8 tools")
        app.toasts.dismiss()
        compare(app.connectors.servers[0].url, connectorFixtures.url())  // trimmed

        state.openServer(state.servers[0].id)
        const server = overlayChild("serverSheet")
        server.toolName = "echo"
        const runner = findChild(server, "toolRunner")
        runner.runState.setValue("text", "hi")
        runner.runState.run()
        verify(runner.runState.busy)
        server.toolName = ""
        tryVerify(() => findChild(server, "toolRunner") === null)
        wait(300)
        server.server.remove()
        tryCompare(state, "sheetOpen", false)
        app.toasts.dismiss()
    }

    function test_tabRequests() {
        const app = connectorFixtures.app
        const cases = [["skills", "skills", ""], ["apis", "apis", ""], ["memory", "apps", "memory"], ["", "apps", ""]]
        for (const [asked, shown, left] of cases) {
            app.model.openPage("connectors", asked)
            const root = page(app)
            compare(root.page.pageModel.content, shown, asked)
            compare(app.model.tabRequest, left, asked)
            verify(findChild(root.page, shown === "apps" ? "appsTab" : shown + "Catalog") !== null, asked)
            if (shown === "apis") {
                const rows = itemsNamed(root.page, "apiRow")
                compare(rows.length, 7)
                compare(rows[0].line, "OpenAI, $20 credits")
                compare(rows[4].title, "Firecrawl")
                compare(rows[4].line, "Firecrawl, $0.002 a page")
                // No picture ships for these makers: their initials stand in.
                verify(findChild(rows[2], "initialTile").visible)
            }
            if (shown === "skills") {
                const rows = itemsNamed(root.page, "skillRow")
                compare(rows.map(r => r.title), ["Browser", "Token screener", "Quest runner", "Research analyst"])
                compare(rows[1].symbol, "scope")
                for (const button of itemsNamed(root.page, "soonButton")) verify(!button.enabled)
            }
            root.destroy()
            wait(0)
        }
        app.model.openPage("connectors", "")
    }

    // Each catalogue is a tab of the page's own row: clicked open, and back to the apps.
    function test_theCataloguesAreTabsOfThePage() {
        const app = connectorFixtures.app
        app.model.openPage("connectors", "")
        const root = page(app)
        const tabs = findChild(root.page, "pageTabs")
        verify(tabs.visible)
        compare(root.page.tabs.map(pair => pair[1]), ["Apps", "APIs", "Skills"])
        const cases = [[1, "apis", "apisCatalog", "apiRow", 7], [2, "skills", "skillsCatalog", "skillRow", 4],
                       [0, "apps", "appsTab", "", 0]]
        for (const [index, content, shown, row, rows] of cases) {
            mouseClick(tabs.tabItem(index))
            compare(root.page.pageModel.content, content)
            tryVerify(() => findChild(root.page, shown) !== null, 5000, shown)
            if (row.length > 0) tryVerify(() => itemsNamed(root.page, row).length === rows, 5000, row)
        }
        // A request from another page still picks the tab, and the row shows it.
        app.model.openPage("connectors", "skills")
        root.page.pageModel.appeared()
        compare(root.page.tab, "skills")
        compare(tabs.selection, "skills")
        app.model.openPage("connectors", "")
    }

    function test_theExchangeRowOpensTheConnectSheet() {
        const app = connectorFixtures.app
        const root = page(app)
        const state = root.page.pageModel
        mouseClick(findChild(root.page, "binanceRow"))
        tryCompare(state, "sheetCase", "binanceConnect")
        const sheet = overlayChild("binanceConnectSheet")
        verify(sheet !== null)
        const button = findChild(sheet, "connectButton")
        verify(!button.enabled)
        type(findChild(sheet, "keyField"), "k".repeat(20))
        type(findChild(sheet, "secretField"), "s".repeat(19))
        verify(!button.enabled)  // 19 characters
        type(findChild(sheet, "secretField"), "s".repeat(20))
        verify(button.enabled)
        compare(findChild(sheet, "keyField").input.echoMode, TextInput.Password)
        button.clicked()
        // This root has no exchange client: the store's sentence, and the fields keep their text.
        tryCompare(findChild(sheet, "connectError"), "text", "Connecting an exchange isn't available here.")
        compare(findChild(sheet, "keyField").text.length, 20)
        verify(button.enabled)
        state.closeSheet()
    }

    function test_aStoredPairOpensTheAccountSheet() {
        connectorFixtures.storeExchangePair(true)
        const app = connectorFixtures.app
        const root = page(app)
        const state = root.page.pageModel
        mouseClick(findChild(root.page, "binanceRow"))
        tryCompare(state, "sheetCase", "binance")
        const sheet = overlayChild("binanceSheet")
        verify(sheet !== null)
        tryCompare(sheet, "subtitle", "Spot trading on")
        tryVerify(() => itemsNamed(sheet, "binanceBalanceRow").length === 3)
        tryCompare(findChild(sheet, "binanceTotal"), "text", "$4,100.00")  // the prices may land after the rows
        verify(findChild(sheet, "binanceTicket").visible)
        verify(findChild(sheet, "sheetFoot").visible)
        // The order button: nothing typed, within the free USDT, beyond it.
        const button = findChild(sheet, "binanceReview")
        compare(button.text, "Buy BTC")
        verify(!button.enabled)
        sheet.state.amount = "500"
        verify(button.enabled)
        sheet.state.amount = "500.5"
        verify(!button.enabled)
        // This root's wallets have no spending policy: the review stops in the sheet, no approval.
        sheet.state.amount = "100"
        mouseClick(button)
        tryCompare(findChild(sheet, "binanceTicketError"), "text", "Blocked by your spending policy.")
        verify(findChild(sheet, "binanceTicketError").visible)
        verify(!app.model.hasApproval)
        sheet.state.side = "sell"
        compare(button.text, "Sell BTC")
        sheet.state.amount = "0.01"
        verify(button.enabled)
        // An open order's Cancel reaches the exchange and the list reloads.
        tryVerify(() => itemsNamed(sheet, "binanceOrderRow").length === 1)
        mouseClick(findChild(itemsNamed(sheet, "binanceOrderRow")[0], "cancelOrder"))
        tryVerify(() => connectorFixtures.exchangeCancels() === 1)
        // Disconnecting closes the sheet and forgets the pair.
        mouseClick(findChild(sheet, "binanceDisconnect"))
        tryCompare(state, "sheetOpen", false)
        verify(!app.connectors.binanceConnected)
        root.destroy()
        connectorFixtures.dropExchange()
    }

    function test_aReadOnlyKeyHasNoTicketAndNoFoot() {
        connectorFixtures.storeExchangePair(false)
        const app = connectorFixtures.app
        const root = page(app)
        const state = root.page.pageModel
        mouseClick(findChild(root.page, "binanceRow"))
        tryCompare(state, "sheetCase", "binance")
        const sheet = overlayChild("binanceSheet")
        tryCompare(sheet, "subtitle", "Read-only key")
        verify(!findChild(sheet, "binanceTicket").visible)
        verify(!findChild(sheet, "sheetFoot").visible)
        tryVerify(() => itemsNamed(sheet, "binanceOrderRow").length === 1)
        mouseClick(findChild(sheet, "binanceDisconnect"))
        tryCompare(state, "sheetOpen", false)
        root.destroy()
        connectorFixtures.dropExchange()
    }

    function test_calendarRowInEachAccessState() {
        const cases = [[0, "allow", "calendarAllow", "Allow"], [1, "on", "calendarOn", ""],
                       [2, "settings", "calendarSettings", "Open Settings"], [3, "settings", "calendarSettings", "Open Settings"]]
        for (const [access, control, name, label] of cases) {
            const row = createTemporaryObject(calendarRow, test, { access: access })
            allowSpy.target = row
            settingsSpy.target = row
            allowSpy.clear()
            settingsSpy.clear()
            compare(row.control, control)
            const shown = findChild(row, name)
            verify(shown.visible)
            if (control === "on") {
                compare(shown.text, "On")
                compare(shown.tint, Theme.green)
                verify(shown.dot)
                continue
            }
            compare(shown.text, label)
            mouseClick(shown)
            compare(allowSpy.count, control === "allow" ? 1 : 0)
            compare(settingsSpy.count, control === "settings" ? 1 : 0)
        }
        // Without the desktop's calendar service the row says what it needs, and offers nothing.
        const row = createTemporaryObject(calendarRow, test, { access: 0, missing: true })
        compare(row.control, "missing")
        const tag = findChild(row, "calendarMissing")
        verify(tag.visible)
        compare(tag.text, "Unavailable")
        verify(!findChild(row, "calendarSettings").visible)
    }
}
