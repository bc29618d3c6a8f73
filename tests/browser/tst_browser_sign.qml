import QtQuick
import QtTest
import Brisel

// A page's signature requests in the in-app browser: the page connects, then asks personal_sign of
// a text and eth_signTypedData_v4 of an unlimited USDC permit; each shows its review in plain words,
// is approved with the wallet password, and the page's own ethers recovers the connected account
// from the signature it got.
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
        name: "BrowserSign"
        when: windowShown

        property var seen: ({})
        property var view: null

        function read() {
            view.runJavaScript("window.state ? window.state() : '{}'", function (text) { test.seen = JSON.parse(text) })
        }
        function waitFor(check, message) {
            tryVerify(function () { read(); return check(test.seen) }, 20000, message + ": " + JSON.stringify(test.seen))
        }
        function closeSheet() {
            tryVerify(function () {
                return !browserApp.model.hasApproval || (approvals.sheet !== null && approvals.sheet.review.phase === "done")
            }, 20000)
            if (browserApp.model.hasApproval) approvals.sheet.review.close()
            tryVerify(function () { return !browserApp.model.hasApproval })
        }
        function rowsOf(review) {
            return review.lines.map(function (row) { return row.label + ": " + row.value })
        }
        function shortForm(address) {
            return address.slice(0, 6) + "\u2026" + address.slice(-4)
        }
        function permit() {
            return {
                types: {
                    EIP712Domain: [{ name: "name", type: "string" }, { name: "version", type: "string" },
                                   { name: "chainId", type: "uint256" }, { name: "verifyingContract", type: "address" }],
                    Permit: [{ name: "owner", type: "address" }, { name: "spender", type: "address" },
                             { name: "value", type: "uint256" }, { name: "nonce", type: "uint256" },
                             { name: "deadline", type: "uint256" }]
                },
                primaryType: "Permit",
                domain: { name: "USD Coin", version: "2", chainId: 1, verifyingContract: browserFixtures.usdc },
                message: { owner: browserFixtures.address, spender: browserFixtures.payee,
                           value: "115792089237316195423570985008687907853269984665640564039457584007913129639935",
                           nonce: "0", deadline: "4000000001" }
            }
        }

        function test_message_and_permit() {
            verify(browserApp.browser.open(browserFixtures.pageUrl))
            view = createTemporaryObject(pageView, root, { session: browserApp.browser.session })
            waitFor(function (s) { return s.isBrisel === true && s.chainId !== null }, "the page answered")
            // A site an earlier page of this run connected stays connected: no review then.
            view.runJavaScript("connect()")
            tryVerify(function () {
                read()
                return Array.isArray(test.seen.accounts) || (approvals.sheet !== null && approvals.sheet.review.canApprove)
            }, 10000, "connected, or the connect review")
            if (!Array.isArray(test.seen.accounts)) approvals.sheet.review.approve()
            waitFor(function (s) { return Array.isArray(s.accounts) }, "connected")
            closeSheet()
            const account = seen.accounts[0]

            // A plain message.
            view.runJavaScript("signMessage('Hello from the test page')")
            tryVerify(function () { return approvals.sheet !== null && approvals.sheet.review.canApprove }, 20000,
                      "the message's review")
            let review = approvals.sheet.review
            compare(review.kind, "Signature request from " + browserFixtures.host)
            compare(review.title, "Sign a message")
            let rows = rowsOf(review)
            verify(rows.indexOf("Message: Hello from the test page") >= 0, rows)
            verify(rows.indexOf("Network: Ethereum") >= 0, rows)
            verify(review.checks.indexOf("A plain message: it can't send a transaction or approve tokens") >= 0,
                   review.checks)
            browserFixtures.willAnswerPassword()
            review.approve()
            waitFor(function (s) { return s.signed !== null }, "the message was signed")
            compare(seen.signed.signer, account, JSON.stringify(seen.signed))
            verify(/^0x[0-9a-f]{130}$/.test(seen.signed.signature), seen.signed.signature)
            closeSheet()

            // An unlimited permit on the listed USDC.
            view.runJavaScript("signTyped(" + JSON.stringify(permit()) + ")")
            tryVerify(function () { return approvals.sheet !== null && approvals.sheet.review.canApprove }, 20000,
                      "the permit's review")
            review = approvals.sheet.review
            compare(review.kind, "Signature request from " + browserFixtures.host)
            compare(review.title, "Permit unlimited USDC")
            rows = rowsOf(review)
            verify(rows.indexOf("Token: USDC") >= 0, rows)
            verify(rows.indexOf("Spender: " + shortForm(browserFixtures.payee)) >= 0, rows)
            verify(rows.indexOf("Allowance: Unlimited") >= 0, rows)
            verify(rows.indexOf("Valid until: Never") >= 0, rows)
            verify(review.checks.indexOf("Typed data matches Ethereum") >= 0, review.checks)
            verify(review.warnings.indexOf("This signature is an unlimited token approval: " + shortForm(browserFixtures.payee)
                                           + " could move all of your USDC without another prompt.") >= 0, review.warnings)
            browserFixtures.willAnswerPassword()
            review.approve()
            waitFor(function (s) { return s.signed !== null }, "the permit was signed")
            compare(seen.signed.signer, account, JSON.stringify(seen.signed))
            closeSheet()
            browserApp.browser.close()
        }
    }
}
