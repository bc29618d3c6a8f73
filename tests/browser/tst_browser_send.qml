import QtQuick
import QtTest
import Brisel

// A page's token transfer in the in-app browser, on the local node standing in for Ethereum: the
// page connects, then asks eth_sendTransaction of a USDC transfer; a transfer over the daily limit is
// answered 4001 with the policy's texts and shows no review; one within it shows the decoded rows, the
// fee and the policy lines, and approving with the wallet password answers the page the hash, moves
// the tokens on chain and lists the send in the activity feed.
Item {
    id: root
    width: 900
    height: 700

    Component {
        id: pageView
        BrowserWebView {
            anchors.fill: parent
        }
    }
    ApprovalLayer {
        id: approvals
        anchors.fill: parent
        z: 10
        app: browserApp
    }

    TestCase {
        id: test
        name: "BrowserSend"
        when: windowShown

        property var seen: ({})
        property var view: null

        function read() {
            view.runJavaScript("window.state ? window.state() : '{}'", function (text) { test.seen = JSON.parse(text) })
        }
        function waitFor(check, message) {
            tryVerify(function () { read(); return check(test.seen) }, 20000, message + ": " + JSON.stringify(test.seen))
        }
        function word(hex) {
            return "0".repeat(64 - hex.length) + hex
        }
        // transfer(payee, amount) on the listed USDC contract
        function transfer(units) {
            return { to: browserFixtures.usdc,
                     data: "0xa9059cbb" + word(browserFixtures.payee.slice(2).toLowerCase()) + word(units.toString(16)) }
        }
        function closeSheet() {
            tryVerify(function () {
                return !browserApp.model.hasApproval || (approvals.sheet !== null && approvals.sheet.review.phase === "done")
            }, 20000)
            if (browserApp.model.hasApproval) approvals.sheet.review.close()
            tryVerify(function () { return !browserApp.model.hasApproval })
        }
        function activityRow(hash) {
            const list = browserApp.activity.itemList
            for (let i = 0; i < list.count; ++i) {
                const row = list.get(i)
                if (row.itemID === hash) return row
            }
            return null
        }

        function test_token_transfer() {
            verify(browserApp.browser.open(browserFixtures.pageUrl))
            view = createTemporaryObject(pageView, root, { session: browserApp.browser.session })
            waitFor(function (s) { return s.isBrisel === true && s.chainId !== null }, "the page answered")

            view.runJavaScript("connect()")
            tryVerify(function () { return approvals.sheet !== null && approvals.sheet.review.canApprove }, 10000,
                      "the connect review")
            approvals.sheet.review.approve()
            waitFor(function (s) { return Array.isArray(s.accounts) }, "connected")
            closeSheet()

            // Over the $500 daily limit: refused at once, no review.
            view.runJavaScript("send(" + JSON.stringify(transfer(600000000)) + ")")
            waitFor(function (s) { return s.sent !== null }, "the blocked transfer was answered")
            compare(seen.sent, "error 4001 Blocked by Brisel's spending policy: Over your daily limit: $500 of $500 left today.")
            verify(!browserApp.model.hasApproval)

            view.runJavaScript("seen.sent = null")
            view.runJavaScript("send(" + JSON.stringify(transfer(2500000)) + ")")
            tryVerify(function () { return approvals.sheet !== null && approvals.sheet.review.canApprove }, 20000,
                      "the transfer's review")
            const review = approvals.sheet.review
            compare(review.kind, "Transaction from " + browserFixtures.host)
            compare(review.title, "Send 2.5 USDC")
            const rows = review.lines.map(function (row) { return row.label + ": " + row.value })
            verify(rows.indexOf("Amount: 2.5 USDC") >= 0, rows)
            const payee = browserFixtures.payee
            verify(rows.indexOf("To: " + payee.slice(0, 6) + "\u2026" + payee.slice(-4)) >= 0, rows)
            verify(rows.indexOf("Network: Ethereum") >= 0, rows)
            const fee = review.lines[review.lines.length - 1]
            compare(fee.label, "Network fee")
            verify(/^up to [0-9.]+ ETH$/.test(fee.value), fee.value)
            verify(review.checks.indexOf("Within daily limit ($497.50 left today)") >= 0, review.checks)
            verify(review.checks.indexOf("Simulated on Ethereum: it doesn't fail") >= 0, review.checks)
            verify(review.warnings.some(function (w) { return w.indexOf("First payment to ") === 0 }), review.warnings)

            browserFixtures.willAnswerPassword()
            review.approve()
            waitFor(function (s) { return s.sent !== null && s.sent.indexOf("error") !== 0 }, "the transfer was answered")
            verify(/^0x[0-9a-f]{64}$/.test(seen.sent), seen.sent)
            compare(browserFixtures.tokenBalance(payee), "2500000")
            tryVerify(function () { return activityRow(seen.sent) !== null }, 10000, "the activity feed lists it")
            const row = activityRow(seen.sent)
            compare(row.what, "Send 2.5 USDC")
            compare(row.kind, "sent")
            // On record from before its broadcast, "Confirming" until its receipt; then confirmed,
            // which shows no status line.
            verify(row.status === "Confirming" || row.status === "", row.status)
            tryVerify(function () { return activityRow(seen.sent).status === "" }, 20000,
                      "the row reads confirmed once its receipt came")
            closeSheet()
            browserApp.browser.close()
        }
    }
}
