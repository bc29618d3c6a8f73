import QtQuick
import QtTest
import Brisel

// The window's own line under a reply of a money turn: drawn apart from the reply's text, before it
// where the reply claims what the window doesn't show and after its buttons otherwise, and under a
// real reply of the chat with what waits there.
Item {
    id: host
    width: 900
    height: 760

    Component {
        id: messageView
        MessageView {
            width: 600
            index: 0; form: "reply"; text: ""; richText: ""; paragraphs: ["Gesendet ✅"]
            status: ""; showSteps: false; stepsLabel: ""; tools: []; attachment: null
            card: null; blocks: []; actions: [{ title: "Review send", symbol: "", primary: true }]
            run: ""; proof: null; moneyLine: null
        }
    }
    Component {
        id: rootView
        RootView { width: 1320; height: 822; app: chatApp }
    }

    TestCase {
        name: "MoneyLine"
        when: windowShown

        function below(item, other) {
            return item.mapToItem(null, 0, 0).y >= other.mapToItem(null, 0, other.height).y - 0.5
        }

        function test_theLineGoesFirstOrLast() {
            const row = createTemporaryObject(messageView, host)
            const first = findChild(row, "moneyLineFirst")
            const last = findChild(row, "moneyLineLast")
            const text = findChild(row, "replyText")
            const buttons = findChild(row, "actionRow")
            verify(!first.visible && !last.visible, "no line without a money turn")

            row.moneyLine = { text: "Nothing is waiting for your approval, and nothing was sent.", first: true }
            tryVerify(() => first.visible)
            verify(!last.visible)
            compare(findChild(first, "moneyLineText").text, "Nothing is waiting for your approval, and nothing was sent.")
            tryVerify(() => text.visible && below(text, first), 2000, "the line stands above the reply's claim")

            row.moneyLine = { text: "Waiting for your approval: Review send. Nothing moves until you approve it.", first: false }
            tryVerify(() => last.visible)
            verify(!first.visible)
            compare(findChild(last, "moneyLineText").text,
                    "Waiting for your approval: Review send. Nothing moves until you approve it.")
            tryVerify(() => below(last, text) && below(last, buttons), 2000, "the line closes the reply")
            verify(findChild(last, "moneyLineText").height > 0)

            row.form = "user"
            verify(!first.visible && !last.visible, "a user's bubble draws no line")
        }

        function test_aPaymentReplyShowsWhatWaits() {
            chatApp.model.user = "Ada"
            chatApp.model.stopReply()
            chatApp.model.newChat()
            const root = createTemporaryObject(rootView, host)
            const field = findChild(root, "composerField")
            field.forceActiveFocus()
            for (const c of "pay 25 USDC to Northwind") keyClick(c)
            keyClick(Qt.Key_Return)
            tryVerify(() => findChild(root, "action:Review send") !== null)
            tryCompare(chatApp.model, "busy", false)
            tryVerify(() => findChild(root, "moneyLineLast") !== null && findChild(root, "moneyLineLast").visible)
            const line = findChild(root, "moneyLineLast")
            // The review by its action, amount and payee, as the review shows them.
            compare(findChild(line, "moneyLineText").text,
                    "Waiting for your approval: send 25 USDC to 0x8ba1f109551bD432803012645Ac136ddd64DBA72. Nothing moves until you approve it.")
            verify(!findChild(root, "moneyLineFirst").visible)
            chatApp.model.newChat()
        }
    }
}
