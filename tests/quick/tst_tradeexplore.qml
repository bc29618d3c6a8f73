import QtQuick
import QtTest
import Brisel

// The catalogue row and sheet: either button opens the sheet with the search focused, typing
// filters the rows and a text that matches nothing shows "No results", and a chosen row closes the
// sheet and leaves its question in the chat. Then the market logo's kinds of art, and a network
// logo that fades in once and shows at once from memory the next time, asking the server once.
Item {
    id: root
    width: 900
    height: 760

    Component {
        id: scene
        Item {
            width: 900
            height: 760
            property alias more: more
            TradeExploreMore {
                id: more
                x: 20
                width: 520
                label: "markets"
                app: chatApp
                items: [
                    { name: "Bitcoin", logo: "BTC", sub: "Hyperliquid perp, $3.4B volume", metric: "$97,120", logoKnown: false },
                    { name: "Ethereum", logo: "ETH", sub: "Hyperliquid perp, $1.2B volume", logoKnown: false },
                    { name: "Gold", logo: "GOLD", sub: "XYZ perp, $80M volume", tag: "xyz", logoKnown: false },
                ]
            }
        }
    }
    Component {
        id: logoScene
        Item {
            width: 200
            height: 100
            property alias logo: logo
            MarketLogo { id: logo; name: "zzcoin"; size: 30 }
        }
    }
    Component {
        id: kindScene
        MarketLogo { size: 30 }
    }

    TestCase {
        id: test
        name: "TradeExplore"
        when: windowShown

        function sheetOf(more) {
            const popup = findChild(more, "exploreSheet")
            return popup
        }
        function inSheet(more, name) {
            return findChild(sheetOf(more).contentItem, name)
        }

        function test_eitherButtonOpensTheSheetWithTheSearchFocused_data() {
            return [{ tag: "explore more", button: "exploreMore" }, { tag: "search", button: "exploreSearchButton" }]
        }
        function test_eitherButtonOpensTheSheetWithTheSearchFocused(data) {
            const s = createTemporaryObject(scene, root)
            const more = s.more
            const popup = sheetOf(more)
            verify(!popup.visible)
            mouseClick(findChild(more, data.button))
            tryCompare(popup, "opened", true)
            const search = inSheet(more, "exploreSearch")
            tryCompare(search, "activeFocus", true)
            compare(search.placeholderText, "Search markets")
            verify(inSheet(more, "exploreRow:Bitcoin") !== null)
            verify(inSheet(more, "exploreRow:Goldxyz") !== null)

            keyClick(Qt.Key_E)
            keyClick(Qt.Key_T)
            keyClick(Qt.Key_H)
            tryCompare(search, "text", "eth")
            tryVerify(() => inSheet(more, "exploreRow:Bitcoin") === null)
            verify(inSheet(more, "exploreRow:Ethereum") !== null)
            verify(!inSheet(more, "exploreNoResults").visible)
            keyClick(Qt.Key_Q)
            tryVerify(() => inSheet(more, "exploreNoResults").visible)
            verify(inSheet(more, "exploreRow:Ethereum") === null)

            // Closed and opened again, the search starts empty.
            mouseClick(inSheet(more, "exploreClose"))
            tryCompare(more, "open", false)
            tryCompare(popup, "visible", false)
            mouseClick(findChild(more, "exploreMore"))
            tryCompare(popup, "opened", true)
            compare(inSheet(more, "exploreSearch").text, "")
            verify(inSheet(more, "exploreRow:Bitcoin") !== null)
            keyClick(Qt.Key_Escape)
            tryCompare(more, "open", false)
        }

        function test_aChosenRowClosesTheSheetAndAsksInTheChat() {
            const s = createTemporaryObject(scene, root)
            const more = s.more
            mouseClick(findChild(more, "exploreMore"))
            tryCompare(sheetOf(more), "opened", true)
            const row = inSheet(more, "exploreRow:Bitcoin")
            verify(row !== null)
            compare(findChild(row, "exploreMetric").text, "$97,120")
            mouseClick(row)
            tryCompare(more, "open", false)
            tryCompare(sheetOf(more), "visible", false)
            tryVerify(() => cardFixtures.lastUserText(chatApp.model) === "Tell me about Bitcoin")
        }

        function test_theLogosKinds_data() {
            return [
                { tag: "brand mark", key: "hyperliquid", name: "HYPE", remote: "", kind: "mark" },
                { tag: "resource", key: "", name: "kBTC", remote: "", kind: "resource" },
                { tag: "network", key: "", name: "kPEPE", remote: "", kind: "network" },
                { tag: "tile", key: "", name: "xyz:GOLD", remote: "", kind: "tile" },
                { tag: "flag tile", key: "", name: "JP225", remote: "", kind: "tile" },
                { tag: "letter", key: "", name: "F", remote: "", kind: "letter" },
                { tag: "remote wins over art", key: "", name: "GOLD", remote: "https://tokens.test/gold.png", kind: "network" },
            ]
        }
        function test_theLogosKinds(data) {
            const logo = createTemporaryObject(kindScene, root, { key: data.key, name: data.name, remote: data.remote })
            compare(logo.kind, data.kind)
        }

        function test_aNetworkLogoFadesInOnceAndShowsAtOnceFromMemory() {
            const first = createTemporaryObject(logoScene, root)
            verify(findChild(first, "marketLogoLetter") !== null)
            const image = findChild(first, "remoteIconImage")
            tryCompare(image, "status", Image.Ready, 5000)
            tryCompare(image, "opacity", 1)
            tryVerify(() => findChild(first, "marketLogoLetter") === null)
            compare(iconFixtures.requests("/assets/icons/zzcoin@2x.png"), 1)

            const second = createTemporaryObject(logoScene, root)
            const again = findChild(second, "remoteIconImage")
            compare(again.status, Image.Ready)
            compare(again.opacity, 1)
            compare(iconFixtures.requests("/assets/icons/zzcoin@2x.png"), 1)
            compare(iconFixtures.requests("/image-stock/ZZCOIN.png"), 0)
        }

        function cleanup() {
            chatApp.model.stopReply()
        }
    }
}
