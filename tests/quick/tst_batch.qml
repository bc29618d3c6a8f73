import QtQuick
import QtTest
import Brisel

// The batch send card and review over a root whose batch runs wait for the test: the card's looks in
// each state, the review opened from the card and presented by the root view, approved once,
// followed row by row, stopped at row 3 and resumed with rows 3-5 only, and rows left sent looked up
// when their card appears and after a wallet refresh.
Item {
    id: top
    width: 1100
    height: 900

    Component { id: cardComponent; BatchSendCard { width: 560; app: batchApp } }
    Component { id: rootComponent; RootView { anchors.fill: parent; app: batchApp } }

    TestCase {
        name: "BatchSend"
        when: windowShown

        function cleanup() {
            if (batchFixtures.running()) batchFixtures.finish("")
            batchApp.batches.closeReview()
        }

        function card(id) {
            const view = createTemporaryObject(cardComponent, top, { planId: id })
            verify(view)
            waitForRendering(view)
            return view
        }
        function text(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found.text
        }
        function shown(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found.visible
        }

        function test_card_in_each_state_data() {
            return [
                { tag: "fresh", progress: false, button: "Review", grid: "Left out" },
                { tag: "sending", progress: true, status: "Sending\u2026", count: "1 / 5", button: "Open", grid: "Sent" },
                { tag: "stopped", progress: true, status: "Stopped", count: "2 / 5", button: "Resume", grid: "Sent" },
                { tag: "failed", progress: true, status: "1 failed", count: "2 / 5", button: "Resume", grid: "Sent" },
                { tag: "done", progress: true, status: "All sent", count: "5 / 5", done: "All 5 sent", grid: "Sent" },
                { tag: "blocked", progress: false, button: "Review", grid: "Sent" },
            ]
        }
        function test_card_in_each_state(data) {
            const id = batchFixtures.add(data.tag)
            if (data.tag === "sending" || data.tag === "failed") batchApp.batches.run(id)
            if (data.tag === "failed") batchFixtures.finish("Row 3 didn't go out: nonce too low. The rest weren't sent; Resume sends them.")
            const view = card(id)
            compare(text(view, "batchCardTitle"), "payroll-march.csv")
            compare(view.batch.grid[2].label, data.grid)
            compare(shown(view, "batchProgress"), data.progress)
            if (data.progress) {
                compare(text(view, "batchStatus"), data.status)
                compare(text(view, "batchCount"), data.count)
            }
            if (data.done) {
                verify(shown(view, "batchDoneLine"))
                verify(!shown(view, "batchCardButton"))
            } else {
                compare(text(view, "batchCardButton"), data.button)
                verify(!shown(view, "batchDoneLine"))
            }
            compare(shown(view, "batchError"), data.tag === "failed")
            verify(!shown(view, "batchGone"))
        }

        function test_a_gone_plan_shows_only_its_note() {
            const view = card("5D1C7B0E-0000-4000-8000-000000000000")
            verify(shown(view, "batchGone"))
            compare(text(view, "batchGone"), "This batch isn't on this device anymore.")
            verify(!shown(view, "batchCardButton"))
        }

        function test_a_long_plan_cuts_the_card_but_not_the_review() {
            const id = batchFixtures.add("long")
            const view = card(id)
            compare(text(view, "batchMore"), "+ 4 more")
            compare(view.batch.cardRows.rowCount(), 8)
            compare(view.batch.allRows.rowCount(), 12)
        }

        function test_review_approve_follow_and_resume() {
            const root = createTemporaryObject(rootComponent, top)
            verify(root)
            const id = batchFixtures.add("fresh")
            const view = card(id)
            const runs = batchFixtures.runs()
            view.batch.review()
            tryVerify(() => findChild(root, "batchSendSheet") !== null)
            const sheet = findChild(root, "batchSendSheet")
            waitForRendering(sheet)
            compare(sheet.title, "Send 155.5 USDC to 5 addresses")
            compare(sheet.subtitle, "Base, payroll-march.csv")
            const button = findChild(sheet, "batchSendButton")
            compare(button.text, "Approve and send")
            verify(button.enabled)
            mouseClick(button)
            compare(batchFixtures.runs(), runs + 1)
            compare(batchFixtures.remaining(), 5)
            compare(button.text, "Sending 1 of 5")
            verify(!button.enabled)
            verify(findChild(sheet, "batchSendSpinner").visible)
            compare(text(view, "batchCardButton"), "Open")
            batchFixtures.report(1, "sent")
            compare(button.text, "Sending 2 of 5")
            batchFixtures.report(1, "confirmed")
            batchFixtures.report(2, "sent")
            batchFixtures.report(2, "confirmed")
            compare(text(view, "batchCount"), "2 / 5")
            batchFixtures.report(3, "failed")
            batchFixtures.finish("Row 3 didn't go out: nonce too low. The rest weren't sent; Resume sends them.")
            compare(button.text, "Resume, 3 left")
            verify(button.enabled)
            compare(text(sheet, "batchSheetError"), "Row 3 didn't go out: nonce too low. The rest weren't sent; Resume sends them.")
            compare(text(view, "batchStatus"), "1 failed")
            compare(text(view, "batchCardButton"), "Resume")

            mouseClick(button)
            compare(batchFixtures.runs(), runs + 2)
            compare(batchFixtures.remaining(), 3)  // rows 3, 4 and 5 only
            verify(!findChild(sheet, "batchSheetError").visible)
            for (const line of [3, 4, 5]) {
                batchFixtures.report(line, "sent")
                batchFixtures.report(line, "confirmed")
            }
            batchFixtures.finish("")
            compare(button.text, "Done")
            compare(text(view, "batchStatus"), "All sent")
            verify(shown(view, "batchDoneLine"))
            mouseClick(button)
            compare(batchApp.batches.reviewing, "")
            tryVerify(() => findChild(root, "batchSendSheet") === null)
        }

        function test_a_blocked_plan_cannot_be_sent() {
            const root = createTemporaryObject(rootComponent, top)
            const view = card(batchFixtures.add("blocked"))
            view.batch.review()
            tryVerify(() => findChild(root, "batchSendSheet") !== null)
            const button = findChild(findChild(root, "batchSendSheet"), "batchSendButton")
            compare(button.text, "Approve and send")
            verify(!button.enabled)
            const runs = batchFixtures.runs()
            mouseClick(button)
            compare(batchFixtures.runs(), runs)
        }

        function test_escape_or_a_click_beside_it_closes_the_review() {
            const root = createTemporaryObject(rootComponent, top)
            const view = card(batchFixtures.add("fresh"))
            view.batch.review()
            tryVerify(() => findChild(root, "batchSendSheet") !== null)
            const sheet = findChild(root, "batchSendSheet")
            waitForRendering(sheet)
            sheet.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(batchApp.batches.reviewing, "")
            tryVerify(() => findChild(root, "batchSendSheet") === null)
            view.batch.review()
            tryVerify(() => findChild(root, "batchSendSheet") !== null)
            waitForRendering(findChild(root, "batchSendSheet"))
            mouseClick(root, 10, 10)
            compare(batchApp.batches.reviewing, "")
            // The close button too.
            view.batch.review()
            tryVerify(() => findChild(root, "batchSendSheet") !== null)
            const again = findChild(root, "batchSendSheet")
            waitForRendering(again)
            mouseClick(findChild(again, "sheetClose"))
            compare(batchApp.batches.reviewing, "")
        }

        function test_rows_left_sent_are_looked_up() {
            // When the card appears: row 3 landed meanwhile.
            const id = batchFixtures.add("stopped")
            batchFixtures.land(3)
            const lookUps = batchFixtures.lookUps()
            const view = card(id)
            compare(batchFixtures.lookUps(), lookUps + 1)
            compare(text(view, "batchCount"), "3 / 5")
            // After a wallet refresh: every plan with rows left sent is asked about again.
            batchFixtures.add("stopped")
            const before = batchFixtures.lookUps()
            batchApp.wallets.refresh()
            tryVerify(() => batchFixtures.lookUps() > before)
        }
    }
}
