import QtQuick
import QtTest
import Brisel

// The toolbar wallet picker over the test app's two wallets: choosing a wallet or all, removing
// (the menu closes at once, the page hears of it once about 0.35 s later), adding (at once), and the
// menu's values, which are dashes while the total can't be trusted.
TestCase {
    id: test
    name: "WalletPicker"
    when: windowShown
    width: 600
    height: 600
    visible: true

    Component {
        id: pickerView
        Item {
            width: 600
            height: 600
            property alias picker: picker
            WalletPicker {
                id: picker
                x: 200
                y: 20
                walletList: testApp.wallets.walletList
                walletCount: testApp.wallets.walletCount
                total: testApp.wallets.totalUSD
                totals: testApp.wallets.walletTotals
                selected: "all"
                onChosen: (id) => selected = id
            }
        }
    }
    Component {
        id: menuView
        WalletMenu {
            walletList: testApp.wallets.walletList
            walletCount: testApp.wallets.walletCount
            totals: testApp.wallets.walletTotals
        }
    }
    SignalSpy { id: removed; signalName: "removeAsked" }
    SignalSpy { id: added; signalName: "addAsked" }
    SignalSpy { id: chosen; signalName: "chosen" }

    function make() {
        const root = createTemporaryObject(pickerView, test)
        const picker = root.picker
        removed.clear(); added.clear(); chosen.clear()
        removed.target = picker; added.target = picker; chosen.target = picker
        tryCompare(testApp.wallets, "walletCount", 2)
        return picker
    }
    function openMenu(picker) {
        mouseClick(picker)
        tryCompare(picker, "open", true)
        tryCompare(picker.menu, "opened", true)
    }
    function rows(picker) { return findChildrenNamed(picker.menu.contentItem, "walletRow") }
    function findChildrenNamed(item, name) {
        let out = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name) out.push(child)
            out = out.concat(findChildrenNamed(child, name))
        }
        return out
    }

    function test_chooseAWalletThenAll() {
        const picker = make()
        compare(findChild(picker, "pickerLabel").text, "All wallets")
        openMenu(picker)
        const list = rows(picker)
        compare(list.length, 2)
        compare(findChild(picker.menu.contentItem, "allRow").sub, "2 wallets")
        compare(findChild(picker.menu.contentItem, "allRow").chosen, true)
        // Every wallet row names the networks its phrase gives addresses on; the all row names none.
        verify(picker.pickerState.rowLogos.length >= 2)
        for (const row of list) {
            const networks = findChild(row, "rowNetworks")
            verify(networks.visible)
            compare(networks.logos, picker.pickerState.rowLogos)
            tryVerify(() => networks.width > 0)
        }
        verify(!findChild(findChild(picker.menu.contentItem, "allRow"), "rowNetworks").visible)
        mouseClick(list[1])
        compare(chosen.count, 1)
        compare(picker.selected, list[1].walletID)
        tryCompare(picker, "open", false)
        compare(findChild(picker, "pickerLabel").text, "Savings")

        openMenu(picker)
        compare(rows(picker)[1].chosen, true)
        mouseClick(findChild(picker.menu.contentItem, "allRow"))
        compare(picker.selected, "all")
        tryCompare(picker, "open", false)
        compare(findChild(picker, "pickerLabel").text, "All wallets")
    }

    // A right click on a wallet row offers its menu and chooses nothing: the picker stays open on
    // the choice it had.
    function test_aRightClickOnAWalletRowOnlyOpensItsMenu() {
        const picker = make()
        // Where the page has it, with its menu wholly inside the window.
        picker.x = 380
        openMenu(picker)
        const row = rows(picker)[1]
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        tryVerify(() => findChild(row, "walletRowMenu") !== null && findChild(row, "walletRowMenu").opened)
        wait(50)
        compare(chosen.count, 0)
        compare(picker.selected, "all")
        verify(picker.open)
        findChild(row, "walletRowMenu").close()
    }

    function test_removeClosesAtOnceAndAsksOnceLater() {
        const picker = make()
        openMenu(picker)
        const id = rows(picker)[0].walletID
        picker.pickerState.remove(id)
        compare(picker.open, false)
        compare(removed.count, 0)
        removed.wait(1000)
        compare(removed.count, 1)
        compare(removed.signalArguments[0][0], id)
        wait(500)
        compare(removed.count, 1)
        compare(picker.selected, "all")
    }

    function test_addAsksAtOnce() {
        const picker = make()
        openMenu(picker)
        mouseClick(findChild(picker.menu.contentItem, "addRow"))
        compare(added.count, 1)
        compare(added.signalArguments[0][0], "local")
        compare(picker.open, false)
    }

    function test_rowsShowTheDashWhileTheTotalCannotBeTrusted_data() {
        return [
            { tag: "trusted", total: () => testApp.wallets.totalUSD, all: "$12,600", rows: ["$9,000", "$3,600"], known: true },
            { tag: "not trusted", total: () => null, all: "$—", rows: ["$—", "$—"], known: false },
        ]
    }
    function test_rowsShowTheDashWhileTheTotalCannotBeTrusted(data) {
        tryCompare(testApp.wallets, "walletCount", 2)
        tryVerify(() => testApp.wallets.totalUSD !== null)
        const menu = createTemporaryObject(menuView, test, { total: data.total() })
        const all = findChild(menu, "allRow")
        compare(all.value, data.all)
        compare(all.known, data.known)
        const list = findChildrenNamed(menu, "walletRow")
        compare(list.length, 2)
        compare(list.map(row => row.value), data.rows)
        compare(list.map(row => row.known), [data.known, data.known])
    }
}
