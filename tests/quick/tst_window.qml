import QtQuick
import QtTest
import Brisel

// The window's views working together over a real model store: the prompt above an empty chat
// follows the chat mode, the composer's mode menu reaches the model sheet and the Cloud settings,
// and the settings route hosts the models, the memory notes and Private Cloud on tabs of their own.
Item {
    id: host
    width: 1320
    height: 822

    Component {
        id: rootView
        RootView {
            width: 1320
            height: 822
            // Its Private Cloud talks to the local stand-in of the cloud.
            app: testModels.app
        }
    }

    TestCase {
        id: test
        name: "Window"
        when: windowShown

        function init() {
            testModels.app.model.user = "Ada"
            testModels.app.model.newChat()
            testModels.app.cloud.cloudMode = false
            testModels.app.toasts.dismiss()
        }

        function page(root) {
            return findChild(root, "routeDetail").page
        }

        function test_thePromptAboveAnEmptyChatFollowsTheChatMode() {
            const root = createTemporaryObject(rootView, host)
            const slot = findChild(root, "modelPromptSlot")
            // On the device: the model prompt, with 14 points between it and the box.
            tryVerify(() => findChild(slot, "modelPrompt") !== null)
            const prompt = findChild(slot, "modelPrompt")
            verify(prompt.present)
            compare(findChild(prompt, "modelPromptTitle").text, testModels.app.model.models.promptTitle)
            tryCompare(slot, "height", prompt.implicitHeight + 14)
            verify(findChild(slot, "cloudPrompt") === null)

            // In Private Cloud mode the cloud prompt takes its place.
            testModels.app.cloud.cloudMode = true
            tryVerify(() => findChild(slot, "cloudPrompt") !== null)
            tryVerify(() => findChild(slot, "modelPrompt") === null)
            verify(findChild(slot, "promptLine") !== null)
            tryVerify(() => testModels.app.cloud.state === "done" || testModels.app.cloud.state === "failed", 20000)

            // Any text but exactly "cloud" is the device again.
            testModels.app.cloud.cloudMode = false
            tryVerify(() => findChild(slot, "modelPrompt") !== null)
            tryVerify(() => findChild(slot, "cloudPrompt") === null)

            // A chat with messages shows neither.
            testModels.app.model.sendText("hello")
            tryVerify(() => testModels.app.model.inChat)
            verify(!slot.visible)
            compare(slot.height, 0)
        }

        function test_theModeMenuOpensTheModelsAndTheCloudSettings() {
            const root = createTemporaryObject(rootView, host)
            const menu = findChild(root, "modeMenu")
            verify(menu.visible)
            compare(findChild(menu, "modeLabel").text, testModels.app.model.models.label)

            mouseClick(menu)
            tryCompare(menu.popup, "opened", true)
            mouseClick(findChild(menu.popup.contentItem, "modeModels"))
            const sheet = findChild(root, "modelSheetPopup")
            tryCompare(sheet, "opened", true)
            verify(findChild(sheet.contentItem, "modelRow:" + testModels.app.model.models.selectedID) !== null)
            sheet.close()
            tryCompare(sheet, "opened", false)

            mouseClick(menu)
            tryCompare(menu.popup, "opened", true)
            mouseClick(findChild(menu.popup.contentItem, "modeSettings"))
            compare(testModels.app.model.route, "settings")
            tryVerify(() => page(root) && page(root).route === "settings")
            compare(page(root).tab, "cloud")
            compare(testModels.app.model.tabRequest, "")
            tryVerify(() => findChild(page(root), "settingsCloud") !== null)
        }

        // The model sheet over the window leaves on Escape and on a click on the dimmed window.
        function test_theModelSheetClosesOnEscapeAndOnTheScrim() {
            const root = createTemporaryObject(rootView, host)
            const sheet = findChild(root, "modelSheetPopup")
            sheet.open()
            tryCompare(sheet, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            sheet.open()
            tryCompare(sheet, "opened", true)
            mouseClick(root, 8, 8)
            tryCompare(sheet, "visible", false)
            // A click on the sheet itself keeps it.
            sheet.open()
            tryCompare(sheet, "opened", true)
            mouseClick(sheet.contentItem, 30, 30)
            wait(50)
            verify(sheet.visible)
            sheet.close()
            tryCompare(sheet, "visible", false)
        }

        function test_theSettingsRouteHostsItsSevenTabs_data() {
            return [
                { tag: "no tab asked", ask: "", tab: "profile", pane: "settingsProfile" },
                { tag: "models", ask: "models", tab: "models", pane: "settingsModels" },
                // Shown as the window comes up: the list is laid out at the page's width.
                { tag: "models at start", ask: "models", tab: "models", pane: "settingsModels", first: true },
                { tag: "memory", ask: "memory", tab: "memory", pane: "settingsMemory" },
                { tag: "cloud", ask: "cloud", tab: "cloud", pane: "settingsCloud" },
                { tag: "safety", ask: "safety", tab: "safety", pane: "settingsSafety" },
                { tag: "home", ask: "home", tab: "home", pane: "settingsHome" },
                { tag: "sites", ask: "sites", tab: "sites", pane: "settingsSites" },
                // A word that names no tab opens the first one and stays asked for.
                { tag: "wallets", ask: "wallets", tab: "profile", pane: "settingsProfile" },
            ]
        }
        function test_theSettingsRouteHostsItsSevenTabs(data) {
            if (data.first) testModels.app.model.openPage("settings", data.ask)
            const root = createTemporaryObject(rootView, host)
            if (!data.first) testModels.app.model.openPage("settings", data.ask)
            tryVerify(() => page(root) && page(root).route === "settings")
            const settings = page(root)
            compare(settings.title, "Settings")
            compare(settings.tabs.map((pair) => pair[1]), ["Profile", "Safety", "Memory", "Models", "Cloud", "Sites", "Home"])
            compare(settings.tab, data.tab)
            tryVerify(() => findChild(settings, data.pane) !== null)
            for (const other of ["settingsProfile", "settingsModels", "settingsMemory", "settingsCloud", "settingsSafety", "settingsHome", "settingsSites"])
                if (other !== data.pane) tryVerify(() => findChild(settings, other) === null, 5000, other)
            compare(testModels.app.model.takeTabRequest(), data.ask === "wallets" ? "wallets" : "")
            if (data.pane === "settingsModels") {
                const pane = findChild(settings, data.pane)
                tryCompare(findChild(pane, "modelList"), "width", pane.width)
                verify(pane.width > 0)
            }
        }

        function test_aTabChosenOnTheSettingsPageShowsItsPane() {
            const root = createTemporaryObject(rootView, host)
            testModels.app.model.openPage("settings", "models")
            tryVerify(() => page(root) && page(root).route === "settings")
            const settings = page(root)
            tryVerify(() => findChild(settings, "settingsModels") !== null)
            verify(findChild(settings, "modelRow:" + testModels.app.model.models.selectedID) !== null)
            // The tests' bus has no user service manager: reminders show only while the app is open.
            verify(!testModels.app.model.remindersWhileClosed)
            verify(findChild(settings, "remindersOnlyWhileOpen").visible)
            settings.tab = "memory"
            tryVerify(() => findChild(settings, "memoryField") !== null)
            tryVerify(() => findChild(settings, "settingsModels") === null)
            // A request for a tab while the page shows switches to it.
            testModels.app.model.openPage("settings", "cloud")
            tryVerify(() => findChild(page(root), "settingsCloud") !== null)
        }
    }
}
