import QtQuick
import QtTest
import Brisel

// The local HTTPS Solana page asks for a sign-in and a message signature through the wallet standard:
// each shows its review, is approved with the wallet password and checks out with
// @solana/wallet-standard-util; after a sign-in the page hears of its account from the accounts event;
// a transaction handed over as a message is refused with the notice and no review.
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
        name: "SolanaSignPage"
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
        function check(input) {
            return JSON.parse(browserFixtures.solanaSignatureCheck(JSON.stringify(input)))
        }

        function test_sign_in_and_messages() {
            verify(browserApp.browser.open(browserFixtures.solanaPageUrl))
            view = createTemporaryObject(pageView, root, { session: browserApp.browser.session })
            verify(view !== null)
            waitFor(function (s) { return Array.isArray(s.wallets) && s.wallets.indexOf("Brisel") >= 0 && s.watching },
                    "the wallet registered through the wallet standard")
            const address = browserFixtures.solanaAddress
            const host = browserFixtures.host

            // Sign-in: the wallet writes the text from the page's fields; the domain carries the port.
            view.runJavaScript("signIn({ domain: location.host, statement: 'Sign in to the test dapp.', uri: location.href, "
                               + "version: '1', chainId: 'solana:devnet', nonce: 'n0nce1234', issuedAt: new Date().toISOString() })")
            let review = reviewReady()
            compare(review.kind, "Sign-in request from " + host)
            compare(review.title, "Sign in to " + host)
            compare(review.success, "Signed in to " + host)
            compare(row(review, "Network"), null)
            const shown = row(review, "Message")
            verify(shown.startsWith(browserFixtures.hostPort + " wants you to sign in with your Solana account:\n" + address
                                    + "\n\nSign in to the test dapp.\n\nURI: https://"), shown)
            compare(review.checks[review.checks.length - 1], "A plain message, not a transaction: it can't move funds")
            browserFixtures.willAnswerPassword()
            review.approve()
            waitFor(function (s) { return s.signIn !== null || s.failed !== null }, "signed in")
            compare(seen.failed, null)
            compare(seen.signIn.output.account.address, address)
            let checked = check({ signIns: [{ input: seen.signIn.input, domain: host, output: seen.signIn.output }] })
            compare(checked.signIns[0].verified, true, "the reference library accepts the sign-in")
            compare(checked.signIns[0].text, shown)
            compare(seen.walletAccounts, [address])
            closeSheet()

            // A message the page wrote: shown as its text, signed, and the signature checks out.
            view.runJavaScript("signText('Hello from the test dapp')")
            review = reviewReady()
            compare(review.kind, "Signature request from " + host)
            compare(review.title, "Sign a message")
            compare(review.success, "Signed for " + host)
            compare(row(review, "Message"), "Hello from the test dapp")
            browserFixtures.willAnswerPassword()
            review.approve()
            waitFor(function (s) { return s.message !== null || s.failed !== null }, "signed")
            compare(seen.failed, null)
            checked = check({ messages: [seen.message] })
            compare(checked.messages, [true], "the reference library accepts the signature")
            closeSheet()

            // A transaction handed over as a message: the notice, 4100, and no review.
            view.runJavaScript("transactionAsMessage('" + browserFixtures.recipient + "')")
            waitFor(function (s) { return s.failed !== null }, "refused")
            compare(seen.failed, "4100 This message is a Solana transaction. Brisel only signs transactions it can show you.")
            tryCompare(browserApp.toasts, "text", "Brisel refused: the site asked to sign a transaction as a message")
            verify(!browserApp.model.hasApproval)

            // Disconnected, then signed in over the relay alone: the accounts event tells the page's wallet.
            view.runJavaScript("disconnect()")
            waitFor(function (s) { return s.walletAccounts.length === 0 }, "disconnected")
            view.runJavaScript("rawSignIn()")
            review = reviewReady()
            compare(review.title, "Sign in to " + host)
            compare(row(review, "Message"), host + " wants you to sign in with your Solana account:\n" + address)
            browserFixtures.willAnswerPassword()
            review.approve()
            waitFor(function (s) { return s.raw !== null }, "answered")
            verify(seen.raw.result !== undefined, JSON.stringify(seen.raw))
            waitFor(function (s) { return s.walletAccounts.length === 1 }, "the accounts event arrived")
            compare(seen.walletAccounts, [address])
            compare(seen.changes[seen.changes.length - 1], [address])
            closeSheet()
            browserApp.browser.close()
        }
    }
}
