import QtQuick
import QtTest
import Brisel

// The VESK Intents views over the swap sheet's root, whose routes keep their tracked swaps in memory:
// a swap reviewed and approved opens its status sheet in the root view, which follows the answers
// and closes with its buttons; the wallet page lists the swaps in progress, opens one on a tap and
// hides or removes it from its context menu.
TestCase {
    id: test
    name: "IntentsViews"
    when: windowShown
    width: 560
    height: 1000
    visible: true

    readonly property string deposit: "0x7a3c9e2f41d8b6a05c1e93f27d4b8a6e0c5f1d29"

    Component {
        id: rootView
        Item {
            width: 560
            height: 1000
            property alias sheet: sheet
            property alias root: root
            RootView { id: root; anchors.fill: parent; app: swapApp }
            ApprovalHost { id: host; model: swapApp.model }
            SwapSheet { id: sheet; x: 20; y: 20; app: swapApp; host: host }
        }
    }
    Component {
        id: walletView
        Item {
            width: 560
            height: 1000
            property alias page: page
            OneWalletView {
                id: page
                x: 20
                width: 520
                app: swapApp
                walletID: swapApp.wallets.walletList.get(0).walletID
            }
        }
    }

    function init() {
        swapFixtures.reset()
        swapFixtures.clearSwaps(swapApp.intents)
        sheetKit.dismiss(swapApp.model)
        swapApp.toasts.dismiss()
    }
    function typeInto(item, text) {
        item.forceActiveFocus()
        for (const c of text) keyClick(c)
    }
    function statusSheet(item) { return findChild(item, "intentsStatusSheet") }

    function test_anApprovedSwapOpensItsStatusSheet() {
        tryCompare(swapApp.wallets, "walletCount", 1)
        const view = createTemporaryObject(rootView, test)
        swapFixtures.open(view.sheet.state, "swap")
        typeInto(findChild(view.sheet, "amountField").input, "0.1")
        const review = findChild(view.sheet, "reviewButton")
        tryVerify(() => review.enabled, 3000)
        swapFixtures.answerStatus("PROCESSING")
        mouseClick(review)
        tryVerify(() => swapApp.model.hasApproval, 3000)
        compare(swapApp.intents.focus, "")
        swapFixtures.perform(swapApp.model)
        // A moment after the approval the root shows the swap's sheet, which follows its answers.
        tryCompare(swapApp.intents, "focus", deposit, 3000)
        tryVerify(() => statusSheet(view.root) !== null, 3000)
        const sheet = statusSheet(view.root)
        tryCompare(sheet.state, "title", "Solvers are filling the swap on VESK Intents", 3000)
        compare(sheet.subtitle, "0.1 ETH on Base to Base")  // a swap on Base
        compare(findChild(sheet, "statusPrimary").text, "Hide from list")
        compare(findChild(sheet, "statusSecondary").text, "Done")
        verify(!findChild(sheet, "statusPendingNote").visible)
        mouseClick(findChild(sheet, "statusSecondary"))
        compare(swapApp.intents.focus, "")
        tryVerify(() => statusSheet(view.root) === null, 3000)
    }

    function test_theStatusSheetFootHidesOrRemoves() {
        const view = createTemporaryObject(rootView, test)
        swapFixtures.addSwap(deposit, "PENDING_DEPOSIT")
        swapApp.intents.open(deposit)
        tryVerify(() => statusSheet(view.root) !== null, 3000)
        let sheet = statusSheet(view.root)
        compare(sheet.title, "Waiting for your deposit")
        verify(findChild(sheet, "statusPendingNote").visible)
        compare(findChild(sheet, "statusSecondary").text, "Keep waiting")
        mouseClick(findChild(sheet, "statusPrimary"))
        compare(swapApp.intents.focus, "")
        compare(swapApp.toasts.text, "Hidden. If you already sent funds, they still arrive and show in Activity.")
        tryVerify(() => statusSheet(view.root) === null, 3000)

        swapFixtures.polled(swapApp.intents, deposit, "SUCCESS")
        swapApp.intents.focus = deposit
        tryVerify(() => statusSheet(view.root) !== null, 3000)
        sheet = statusSheet(view.root)
        compare(sheet.title, "Delivered")
        compare(findChild(sheet, "statusPrimary").text, "Remove from list")
        mouseClick(findChild(sheet, "statusPrimary"))
        compare(swapApp.toasts.text, "Removed")
        compare(swapApp.intents.focus, "")
        tryVerify(() => statusSheet(view.root) === null, 3000)
        // The sheet's close control clears the focus too.
        swapApp.intents.focus = deposit
        tryVerify(() => statusSheet(view.root) !== null, 3000)
        compare(statusSheet(view.root).title, "Waiting for your deposit")  // nothing is known of it now
        mouseClick(findChild(statusSheet(view.root), "sheetClose"))
        compare(swapApp.intents.focus, "")
    }

    function test_theActiveListOpensHidesAndRemoves() {
        tryCompare(swapApp.wallets, "walletCount", 1)
        const view = createTemporaryObject(walletView, test)
        const list = findChild(view.page, "activeSwaps")
        verify(!list.visible)
        compare(findChild(view.page, "activeSwapsSlot").height, 0)  // no heading, no space

        swapFixtures.addSwap("0xaaaa000000000000000000000000000000000001", "PROCESSING")
        swapFixtures.addSwap("0xaaaa000000000000000000000000000000000002", "PROCESSING")
        swapApp.intents.reload()
        verify(list.visible)
        tryVerify(() => findChild(view.page, "activeSwap-0xaaaa000000000000000000000000000000000001") !== null, 3000)
        const first = findChild(view.page, "activeSwap-0xaaaa000000000000000000000000000000000001")
        compare(findChild(first, "activeSwapTitle").text, "25 USDC to Arbitrum")
        compare(findChild(first, "activeSwapStatus").text, "Solvers are filling the swap on VESK Intents")

        // A tap opens its status sheet.
        mouseClick(first)
        compare(swapApp.intents.focus, "0xaaaa000000000000000000000000000000000001")
        swapApp.intents.focus = ""

        // A swap still going can only be hidden; the right click opens no status sheet.
        mouseClick(first, first.width / 2, first.height / 2, Qt.RightButton)
        const menu = findChild(first, "activeSwapMenu")
        tryVerify(() => menu.opened, 1000)
        wait(50)
        compare(swapApp.intents.focus, "")
        verify(!findChild(menu, "menuRemoveSwap").visible)
        mouseClick(findChild(menu, "menuHideSwap"))
        tryVerify(() => findChild(view.page, "activeSwap-0xaaaa000000000000000000000000000000000001") === null, 3000)

        // A swap whose answer is final offers its removal (after its own first answer came).
        tryCompare(findChild(findChild(view.page, "activeSwap-0xaaaa000000000000000000000000000000000002"), "activeSwapStatus"),
                   "text", "Solvers are filling the swap on VESK Intents", 3000)
        swapFixtures.polled(swapApp.intents, "0xaaaa000000000000000000000000000000000002", "SUCCESS")
        const second = findChild(view.page, "activeSwap-0xaaaa000000000000000000000000000000000002")
        compare(findChild(second, "activeSwapStatus").text, "Delivered")
        mouseClick(second, second.width / 2, second.height / 2, Qt.RightButton)
        const secondMenu = findChild(second, "activeSwapMenu")
        tryVerify(() => secondMenu.opened, 1000)
        verify(findChild(secondMenu, "menuRemoveSwap").visible)
        mouseClick(findChild(secondMenu, "menuRemoveSwap"))
        tryVerify(() => !list.visible, 3000)
        compare(findChild(view.page, "activeSwapsSlot").height, 0)
    }
}
