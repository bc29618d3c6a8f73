import QtQuick
import QtTest
import Brisel

// The settings page's own panes over the test root: the daily limit lowered at once and raised only
// with the wallet password (a wrong one and a cancel keep the old limit), the home switches written
// with their toasts and the card style picker shown only with Markets, and "Show" emptying the name
// so the welcome comes back.
Item {
    id: root
    width: 820
    height: 760

    Component {
        id: pageView
        SettingsPage { anchors.fill: parent; app: testApp }
    }

    TestCase {
        name: "SettingsPage"
        when: windowShown

        function init() {
            testApp.toasts.dismiss()
        }

        function menuChoose(page, value) {
            const menu = findChild(page, "dailyLimitMenu")
            mouseClick(menu)
            tryVerify(() => menu.menu.opened)
            // The menu's own rows (rows it no longer holds may linger until they are deleted).
            let item = null
            for (let i = 0; i < menu.menu.count; ++i)
                if (menu.menu.itemAt(i).objectName === "valueMenuItem:" + value) item = menu.menu.itemAt(i)
            tryVerify(() => item !== null && item.visible && item.width > 0)
            mouseClick(item)
            tryVerify(() => !menu.menu.opened)
            wait(0)  // the pick is handed on once the menu has closed
        }

        function test_theDailyLimitLowersAtOnceAndRisesOnlyWithThePassword() {
            const page = createTemporaryObject(pageView, root)
            page.tab = "safety"
            tryVerify(() => findChild(page, "settingsSafety") !== null)
            const menu = findChild(page, "dailyLimitMenu")
            compare(menu.currentTitle, "$500")
            compare(menu.options.length, 7)
            // Lower: at once, no password.
            menuChoose(page, 250)
            compare(menu.currentTitle, "$250")
            compare(testApp.toasts.text, "Daily limit $250")
            verify(!testApp.passwords.open)
            tryVerify(() => findChild(page, "dailyLimitNote").text.indexOf("Brisel stops at $250 a day") > 0)
            // Raise with a wrong password: the old limit stays.
            menuChoose(page, 1000)
            tryVerify(() => testApp.passwords.open)
            compare(testApp.passwords.reason, "Raise your daily limit to $1,000")
            compare(menu.currentTitle, "$250")
            testApp.passwords.answer("wrong")
            tryCompare(testApp.toasts, "text", "Not confirmed, so the limit stays $250")
            compare(testApp.toasts.kind, "error")
            compare(menu.currentTitle, "$250")
            // A cancelled raise: the same.
            testApp.toasts.dismiss()
            menuChoose(page, 1000)
            tryVerify(() => testApp.passwords.open)
            testApp.passwords.cancel()
            tryCompare(testApp.toasts, "text", "Not confirmed, so the limit stays $250")
            compare(menu.currentTitle, "$250")
            // The right password: raised.
            menuChoose(page, 1000)
            tryVerify(() => testApp.passwords.open)
            testApp.passwords.answer("correct horse")
            tryCompare(testApp.toasts, "text", "Daily limit $1,000")
            compare(menu.currentTitle, "$1,000")
            // Shown again, the pane reads the stored limit.
            page.tab = "profile"
            tryVerify(() => findChild(page, "settingsSafety") === null)
            page.tab = "safety"
            tryVerify(() => findChild(page, "dailyLimitMenu") !== null)
            compare(findChild(page, "dailyLimitMenu").currentTitle, "$1,000")
            menuChoose(page, 500)  // back as it was, for the other tests
            compare(findChild(page, "dailyLimitMenu").currentTitle, "$500")
        }

        function test_theHomeSwitchesWriteTheirSettingsWithAToast() {
            const settings = testApp.homeSettings
            const page = createTemporaryObject(pageView, root)
            page.tab = "home"
            tryVerify(() => findChild(page, "settingsHome") !== null)
            verify(findChild(page, "cardStyle").visible)
            const markets = findChild(page, "marketsSwitch")
            mouseClick(markets)
            compare(settings.showMarkets, false)
            compare(testApp.toasts.text, "Markets hidden on Home")
            tryCompare(findChild(page, "cardStyle"), "visible", false)
            mouseClick(markets)
            compare(settings.showMarkets, true)
            compare(testApp.toasts.text, "Markets shown on Home")
            tryCompare(findChild(page, "cardStyle"), "visible", true)
            // The picker writes the card's look.
            const tile = findChild(page, "styleTile:rings")
            tryVerify(() => tile.visible && tile.width > 0)
            mouseClick(tile)
            compare(settings.marketStyle, "rings")
            settings.marketStyle = "holo"

            mouseClick(findChild(page, "balanceSwitch"))
            compare(settings.showBalance, true)
            compare(testApp.toasts.text, "Balance shown on Home")
            mouseClick(findChild(page, "balanceSwitch"))
            compare(testApp.toasts.text, "Balance hidden on Home")
            mouseClick(findChild(page, "todaySwitch"))
            compare(settings.showToday, false)
            compare(testApp.toasts.text, "Today hidden on Home")
            mouseClick(findChild(page, "todaySwitch"))
            compare(settings.showToday, true)
        }

        function test_theNameSavesTrimmedAndShowBringsTheWelcomeBack() {
            const before = testApp.model.user
            const chats = testApp.model.recents.length
            const wallets = testApp.wallets.walletCount
            const page = createTemporaryObject(pageView, root)
            tryVerify(() => findChild(page, "settingsProfile") !== null)
            const field = findChild(page, "nameField")
            const save = findChild(page, "saveName")
            compare(field.text, before)
            verify(!save.enabled)
            field.text = "   "
            verify(!save.enabled)
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(testApp.model.user, before)
            field.text = "  Grace Hopper "
            verify(save.enabled)
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(testApp.model.user, "Grace Hopper")
            compare(testApp.toasts.text, "Brisel will call you Grace Hopper")
            verify(!field.activeFocus)
            verify(!save.enabled)

            mouseClick(findChild(page, "showWelcome"))
            compare(testApp.model.user, "")
            compare(testApp.model.recents.length, chats)
            compare(testApp.wallets.walletCount, wallets)
            testApp.model.user = before
        }
    }
}
