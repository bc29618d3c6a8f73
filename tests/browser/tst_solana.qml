import QtQuick
import QtTest
import Brisel

// A local HTTPS page that finds Brisel through the wallet standard and builds its transactions with
// @solana/web3.js on the local SVM: it connects, has a SOL transfer signed and sent (the review shows
// the transfer, the wallet's balance change and the fee) and the transfer lands; a sign-only request
// hands back the bytes with the co-signer's slot untouched; a declined review answers 4001.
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
        name: "SolanaPage"
        when: windowShown

        property var seen: ({})
        property var view: null

        function read() {
            view.runJavaScript("window.state ? window.state() : '{}'", function (text) { test.seen = JSON.parse(text) })
        }
        function waitFor(check, message) {
            tryVerify(function () { read(); return check(test.seen) }, 20000, message + ": " + JSON.stringify(test.seen))
        }
        function reviewReady() {
            tryVerify(function () { return browserApp.model.hasApproval }, 20000, "a review shows")
            tryVerify(function () { return approvals.sheet !== null && approvals.sheet.review.canApprove }, 10000,
                      "the review is ready")
            return approvals.sheet.review
        }
        function row(review, label) {
            const lines = review.lines
            for (let i = 0; i < lines.length; ++i)
                if (lines[i].label === label) return lines[i].value
            return null
        }
        function closeSheet() {
            tryVerify(function () {
                return !browserApp.model.hasApproval || (approvals.sheet !== null && approvals.sheet.review.phase === "done")
            }, 20000)
            if (browserApp.model.hasApproval) approvals.sheet.review.close()
            tryVerify(function () { return !browserApp.model.hasApproval })
        }

        function test_solana_page() {
            verify(browserApp.browser.open(browserFixtures.solanaPageUrl))
            view = createTemporaryObject(pageView, root, { session: browserApp.browser.session })
            verify(view !== null)
            waitFor(function (s) { return Array.isArray(s.wallets) && s.wallets.indexOf("Brisel") >= 0 },
                    "the wallet registered through the wallet standard")

            view.runJavaScript("connect()")
            let review = reviewReady()
            compare(review.title, "Connect to " + browserFixtures.host)
            review.approve()
            waitFor(function (s) { return s.account !== null }, "connected")
            compare(seen.account, browserFixtures.solanaAddress)
            closeSheet()

            // Sent: the transfer, the wallet's change with the fee, the fee; it lands.
            view.runJavaScript("send('" + browserFixtures.recipient + "', 10000000)")
            review = reviewReady()
            compare(review.kind, "Transaction from " + browserFixtures.host)
            compare(review.title, "Send 0.01 SOL")
            compare(row(review, "Send"), "0.01 SOL to " + browserFixtures.recipient.slice(0, 4) + "\u2026"
                    + browserFixtures.recipient.slice(-4))
            compare(row(review, "You pay"), "\u22120.010005 SOL")
            compare(row(review, "Network fee"), "0.000005 SOL")
            compare(row(review, "Format"), "Legacy")
            browserFixtures.willAnswerPassword()
            review.approve()
            waitFor(function (s) { return s.sent !== null || s.failed !== null }, "sent")
            compare(seen.sent, 64, "the signature's bytes: " + seen.failed)
            tryVerify(function () { return browserFixtures.lamports(browserFixtures.recipient) === 10000000 }, 20000,
                      "the transfer landed")
            closeSheet()

            // Signed only: the page gets its bytes back, signed in the wallet's slot alone.
            view.runJavaScript("signOnly('" + browserFixtures.recipient + "')")
            review = reviewReady()
            compare(review.success, "Signed for " + browserFixtures.host)
            verify(row(review, "Fee payer") !== null)
            browserFixtures.willAnswerPassword()
            review.approve()
            waitFor(function (s) { return s.signed !== null || s.failed !== null }, "signed")
            compare(seen.signed, { cosignerSlotEmpty: true, walletSigned: true, sameMessage: true }, seen.failed)
            closeSheet()

            // Declined: the page hears 4001 and nothing is sent.
            view.runJavaScript("send('" + browserFixtures.recipient + "', 5)")
            review = reviewReady()
            review.close()
            waitFor(function (s) { return s.failed !== null }, "declined")
            compare(seen.failed, "4001 User rejected the request.")
            compare(browserFixtures.lamports(browserFixtures.recipient), 10000000)
            tryVerify(function () { return !browserApp.model.hasApproval })
            browserApp.browser.close()
        }
    }
}
