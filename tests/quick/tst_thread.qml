import QtQuick
import QtTest
import Brisel

// The thread's geometry as messages arrive: after each message, each streamed reply, a resize and
// the opening of a long chat, once the list has settled every row is fully opaque, holds all it
// draws, and no two rows overlap.
Item {
    id: host
    width: 1100
    height: 760

    Component {
        id: replyWithCard
        MessageView {
            width: 600
            index: 0; form: "reply"; text: "Saved."; richText: "Saved."; paragraphs: ["Saved."]
            status: ""; showSteps: false; stepsLabel: ""; tools: []; attachment: null
            card: ({ kind: "memory" }); blocks: []; actions: []; run: ""; proof: null; moneyLine: null
        }
    }
    Component {
        id: plainReply
        MessageView {
            width: 500
            height: implicitHeight
            index: 0; form: "reply"; text: ""; richText: ""; paragraphs: []
            status: ""; showSteps: false; stepsLabel: ""; tools: []; attachment: null
            card: null; blocks: []; actions: []; run: ""; proof: null; moneyLine: null
        }
    }
    Component {
        id: chatView
        ChatView { width: host.width; height: host.height; app: chatApp }
    }

    TestCase {
        id: test
        name: "Thread"
        when: windowShown

        function init() {
            chatApp.model.user = "Ada"
            chatApp.model.stopReply()
            chatApp.model.newChat()
        }

        // Every row the list has made, oldest first by place (the list runs bottom up).
        function rows(list) {
            const made = []
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row) made.push(row)
            }
            return made
        }

        function opaque(item) {
            for (let at = item; at; at = at.parent) {
                if (at.opacity < 1) return false
                if (at === item.ListView.view) break
            }
            return true
        }

        // What is drawn below a row's top: the lowest edge of its visible parts.
        function drawnBottom(item) {
            let bottom = item.height
            const walk = (node, top) => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (!child.visible || child.height <= 0) continue
                    bottom = Math.max(bottom, top + child.y + child.height)
                    walk(child, top + child.y)
                }
            }
            walk(item, 0)
            return bottom
        }

        // What is wrong with the list's layout now, or "" once it is settled and sound.
        function problem(list) {
            if (list.moving || list.flicking || chatApp.model.busy) return "the list is still moving"
            const made = rows(list).slice().sort((a, b) => a.y - b.y)
            if (made.length === 0)
                return "no rows are made (" + list.count + " rows, " + list.contentHeight + " high, at " + list.contentY + ")"
            for (let i = 0; i < made.length; ++i) {
                const row = made[i]
                if (!opaque(row)) return "row " + i + " is not opaque"
                if (row.transform.length && row.transform[0].y !== 0) return "row " + i + " is still rising"
                if (row.height <= 0) return "row " + i + " has no height"
                if (drawnBottom(row) > row.height + 0.5)
                    return "row " + i + " draws below its height (" + drawnBottom(row) + " > " + row.height + ")"
                const above = made[i - 1]
                if (above && above.y + above.height > row.y + 0.5)
                    return "row " + i + " overlaps the one above (" + (above.y + above.height) + " > " + row.y + ")"
            }
            // The newest row is in view, right above the composer.
            const newest = list.itemAtIndex(0)
            if (!newest) return "the newest row is not made"
            const bottom = newest.mapToItem(list, 0, newest.height).y
            if (bottom > list.height + 0.5 || bottom <= 0) return "the newest row is out of view (its bottom at " + bottom + ")"
            return ""
        }

        function checkGeometry(list, what) {
            let found = problem(list)
            for (let waited = 0; found !== "" && waited < 5000; waited += 20) {
                wait(20)
                found = problem(list)
            }
            verify(found === "", what + ": " + found)
        }

        // A card whose kind has no renderer yet draws nothing and takes no room.
        function test_aCardOfAnUnbuiltKindShowsNothing() {
            const row = createTemporaryObject(replyWithCard, host)
            const slot = findChild(row, "cardSlot")
            verify(!slot.visible)
            const texts = []
            const walk = (node) => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.visible && child.text !== undefined) texts.push(String(child.text))
                    walk(child)
                }
            }
            walk(row)
            verify(texts.indexOf("memory") < 0, "the card's kind is not shown: " + texts)
        }

        // A streaming reply is drawn in pieces; they must look exactly like the reply drawn whole:
        // the same size and the same pixels, with wrapped lines, blank lines, leading spaces,
        // styles, links and code, and styles that run across lines.
        function test_aReplyInPiecesLooksLikeTheWhole() {
            const reply = "The month closed with **1,240 USDC** on Base, and your ETH rose by *2.1%*, a line long enough to wrap twice in this column.\n"
                        + "Gas was low.\n\n"
                        + "  Indented, with `code` and [a link](https://example.com/a).\n"
                        + "*Emphasis that runs\nacross two lines* and on.\n\n\n"
                        + "~~struck~~ about ~5 minutes\n"
                        + "Last line"
            const pieces = chatFixtures.replyPieces(reply)
            verify(pieces.length >= 5, "the reply is drawn in " + pieces.length + " pieces")
            const whole = createTemporaryObject(plainReply, host)
            const cut = createTemporaryObject(plainReply, host, { x: 540 })
            whole.paragraphs = [chatFixtures.replyWhole(reply)]
            cut.paragraphs = pieces
            tryVerify(() => whole.height > 100, 5000, "the whole reply is laid out")
            tryCompare(cut, "height", whole.height)
            waitForRendering(cut)
            verify(grabImage(cut).equals(grabImage(whole)), "the pieces are drawn as the whole is")
        }

        function send(view, text) {
            chatApp.model.sendText(text)
            tryVerify(() => !chatApp.model.busy, 10000)
        }

        function test_rowsStayApartAndOpaqueAsTheyArrive_data() {
            return [1, 40, 400, 1200, 4000, 10000].map(n => ({ tag: String(n), length: n }))
        }
        function test_rowsStayApartAndOpaqueAsTheyArrive(data) {
            const view = createTemporaryObject(chatView, host)
            const list = findChild(view, "thread")
            const user = "x".repeat(Math.max(0, data.length - 4)).replace(/(.{9})./g, "$1 ")
            send(view, "say " + data.length + " " + user)
            checkGeometry(list, "first exchange")
            send(view, "say 30")
            checkGeometry(list, "second exchange")
            send(view, "say " + data.length)
            checkGeometry(list, "third exchange")
            view.width = 700
            checkGeometry(list, "narrower")
            view.width = host.width
            checkGeometry(list, "wider")
        }

        function test_aFileAndItsReplyStayApart() {
            const view = createTemporaryObject(chatView, host)
            const list = findChild(view, "thread")
            const store = findChild(view, "composer").store
            verify(store.drop([chatFixtures.writeFile("notes.txt", "Groceries: eggs, milk.")]))
            tryVerify(() => store.hasFile, 5000)
            store.text = "What is in it?"
            store.submit()
            tryVerify(() => !chatApp.model.busy && list.count === 2, 10000)
            checkGeometry(list, "file")
        }

        function test_anOpenedLongChatShowsItsNewestRow() {
            for (let i = 0; i < 150; ++i) {
                chatApp.model.sendText("say " + (i % 5 === 4 ? 600 : 20))
                tryVerify(() => !chatApp.model.busy, 10000)
            }
            const id = chatApp.model.currentID
            chatApp.model.newChat()
            const view = createTemporaryObject(chatView, host)
            const list = findChild(view, "thread")
            chatApp.model.openChat(id)
            tryCompare(list, "count", 300)
            checkGeometry(list, "opened")
        }
    }
}
