import QtQuick
import QtTest
import Brisel

// The card views: every kind draws (the sample kinds the one notice), the bars grow in once, the
// flow card turns with the width, and the code, suggestions and memory cards act on the app.
Item {
    id: top
    width: 720
    height: 800

    Component { id: cardView; CardView {
        width: 600
        onAsked: (prompt) => chatApp.model.sendText(prompt)
        onMemoryAsked: chatApp.model.openPage("settings", "memory")
        onCopied: chatApp.model.toastText("Copied")
    } }
    Component { id: restoredThread; ChatView { width: 900; height: 700; app: restoredApp } }
    Component { id: thread; ChatView { width: 900; height: 700; app: chatApp } }

    TestCase {
        name: "Cards"
        when: windowShown

        function init() {
            chatApp.model.stopReply()
            chatApp.model.newChat()
            chatApp.toasts.dismiss()
        }

        function make(card, width) {
            const view = createTemporaryObject(cardView, top, { card: card, width: width || 600 })
            verify(view)
            return view
        }

        function test_every_kind_draws() {
            const kinds = cardFixtures.everyKind()
            compare(kinds.length, 26)
            let notices = 0
            for (const card of kinds) {
                const view = make(card)
                waitForRendering(view)
                if (card.view === "notice") {
                    ++notices
                    verify(findChild(view, "demoOnly"), card.kind)
                } else if (card.view !== "") {
                    compare(view.shown.objectName, card.view + "Card", card.kind)
                }
                verify(card.view === "" || view.height > 0, card.kind)
            }
            compare(notices, 18)
        }

        function test_empty_payloads_still_draw_their_own_view() {
            const cases = [
                ['{"bars":{"title":"","rows":[]}}', "barsCard"],
                ['{"suggestions":{"_0":[]}}', "suggestionsCard"],
                ['{"code":{"_0":""}}', "codeCard"],
                ['{"flow":{"title":"Plan","steps":[]}}', "flowCard"],
                ['{"result":{"_0":{"title":"Done","rows":[],"stats":[],"alloc":[]}}}', "resultCard"],
                ['{"buildProgress":{}}', "demoOnly"],
                ['{"apiCheckout":{}}', "demoOnly"],
                ['{"flapLaunch":{}}', "demoOnly"],
                ['{"news":{"_0":[]}}', "demoOnly"],
            ]
            for (const [stored, name] of cases) {
                const view = make(cardFixtures.card(stored))
                compare(view.shown.objectName, name, stored)
            }
            compare(make(cardFixtures.card('{"code":{"_0":""}}')).height > 28, true)
        }

        function test_bars_grow_in_once() {
            const view = make(cardFixtures.card('{"bars":{"title":"Yields","rows":['
                + '{"label":"A","value":10,"display":"10","highlight":false,"tone":"accent"},'
                + '{"label":"B","value":5,"display":"5","highlight":false,"tone":"green"},'
                + '{"label":"C","value":0,"display":"0","highlight":false,"tone":"text"}]}}'))
            const card = view.shown
            verify(card.grown)
            const fills = []
            for (const name of ["barFill"]) {
                // the three fills, in row order
                const stack = [card]
                while (stack.length) {
                    const item = stack.shift()
                    if (item.objectName === name) fills.push(item)
                    for (let i = 0; i < item.children.length; ++i) stack.push(item.children[i])
                }
            }
            compare(fills.length, 3)
            const track = fills[0].parent.width
            verify(fills[2].width < 4 || fills[0].width < track)
            tryCompare(fills[0], "width", track, 3000)
            tryCompare(fills[1], "width", track / 2, 3000)
            tryCompare(fills[2], "width", 4, 3000)
            tryCompare(card, "growing", false, 3000)
            // A later resize takes effect at once: the growth ran once.
            view.width = 400
            compare(fills[0].width, fills[0].parent.width)
        }

        function test_flow_turns_when_the_width_narrows_and_back() {
            const view = make(cardFixtures.card('{"flow":{"title":"How it runs","steps":['
                + '{"title":"Watch","detail":"funding","isGuard":false},'
                + '{"title":"Check","detail":"limits","isGuard":true},'
                + '{"title":"Trade","detail":"both legs","isGuard":false}]}}'), 600)
            const card = view.shown
            verify(card.across)
            verify(findChild(card, "flowAcross").visible)
            view.width = 250
            tryCompare(card, "across", false)
            verify(findChild(card, "flowDown").visible)
            view.width = 600
            tryCompare(card, "across", true)
        }

        function test_copy_puts_the_exact_text_on_the_clipboard() {
            const text = "  let x = 1\n\tprint(x)  \n"
            cardFixtures.setClipboardText("before")
            const view = make(cardFixtures.card(JSON.stringify({ code: { _0: text } })))
            const button = findChild(view, "copyButton")
            mouseClick(button)
            compare(cardFixtures.clipboardText(), text)
            tryCompare(chatApp.toasts, "text", "Copied")
            compare(chatApp.toasts.kind, "info")
        }

        function test_a_chip_sends_its_full_prompt() {
            const prompt = "What news is moving the market today?"
            const view = make(cardFixtures.card(JSON.stringify({ suggestions: { _0: [prompt, "Something else"] } })))
            const chips = view.shown.children
            compare(chips[0].text, "Trade the news")
            compare(chips[1].text, "Something else")
            mouseClick(chips[0])
            tryVerify(() => cardFixtures.lastUserText(chatApp.model) === prompt, 2000)
        }

        function test_memory_button_opens_the_memory_tab() {
            const view = make(cardFixtures.card('{"memory":{"_0":"Prefers Base\\nand low fees"}}'))
            chatApp.model.route = "chat"
            mouseClick(findChild(view, "viewMemory"))
            compare(chatApp.model.route, "settings")
            compare(chatApp.model.tabRequest, "memory")
        }

        function test_a_restored_chats_file_of_every_kind_draws_without_warnings() {
            const chat = createTemporaryObject(restoredThread, top)
            compare(restoredApp.model.inChat, false)
            restoredApp.model.openChat(cardFixtures.everyKindChatID())
            compare(restoredApp.model.inChat, true)
            waitForRendering(chat)
            compare(chat.thread.count, 26)
            // Scrolled through, so that every card is made, not only the first screen of them.
            const list = findChild(chat, "thread")
            for (let i = 0; i < chat.thread.count; i += 3) {
                list.positionViewAtIndex(i, ListView.Contain)
                waitForRendering(chat)
            }
            // The cache buffer's delegates are made asynchronously: let them finish before the
            // thread is replaced (Qt warns about an incubation cancelled after a reset).
            list.positionViewAtBeginning()
            wait(200)
            restoredApp.model.newChat()
        }

        function test_a_thread_of_every_kind_draws_without_warnings() {
            const chat = createTemporaryObject(thread, top)
            cardFixtures.threadOfEveryKind(chatApp.model)
            waitForRendering(chat)
            compare(chat.thread.count, 26)
            chatApp.model.newChat()
        }
    }
}
