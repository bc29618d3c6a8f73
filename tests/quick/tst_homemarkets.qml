import QtQuick
import QtTest
import Brisel

// The home markets card over the app root: a click anywhere on its face opens the Trade page on its
// markets, each look's hide button hides the card without opening anything, the spotlight's logos
// pick its coin, and the line under the face says why prices aren't live (the test app's feed has
// no Hyperliquid to read).
Item {
    id: root
    width: 640
    height: 520

    Component {
        id: body
        MarketsCardBody { width: 460; figures: HomeMarketsFigures {} }
    }
    Component {
        id: scene
        HomeMarketsCard {
            property int hides: 0
            width: 460
            app: testApp
            onHide: hides += 1
        }
    }

    TestCase {
        name: "HomeMarketsCard"
        when: windowShown

        function init() {
            testApp.homeSettings.marketStyle = "holo"
            testApp.model.openPage("home")
        }
        function cleanupTestCase() {
            testApp.homeSettings.marketStyle = "holo"
            testApp.model.openPage("home")
        }

        function test_theLineUnderTheFaceSaysWhyThePricesArentLive() {
            const card = createTemporaryObject(scene, root)
            const line = findChild(card, "marketsStatus")
            tryCompare(card.state, "status", "Couldn't reach Hyperliquid")
            verify(line.visible)
            compare(line.text, "Couldn't reach Hyperliquid")
            compare(card.state.figures.moodWord, "Prices unavailable")
            const face = findChild(card, "marketsFace")
            verify(line.y >= face.height)
            verify(card.height >= line.y + line.height)
        }

        function test_noLineWhilePricesAreLive_data() {
            return [{ tag: "no line", status: "", shown: false },
                    { tag: "kept prices", status: "Prices from 3 min ago, not updating.", shown: true }]
        }
        function test_noLineWhilePricesAreLive(data) {
            const face = createTemporaryObject(body, root, { status: data.status })
            const line = findChild(face, "marketsStatus")
            compare(line.visible, data.shown)
            const faceHeight = findChild(face, "marketsFace").height
            compare(face.implicitHeight, data.shown ? faceHeight + 8 + line.implicitHeight : faceHeight)
        }

        function test_aClickOnTheFaceOpensTheMarkets_data() {
            return [{ tag: "holo" }, { tag: "heatmap" }, { tag: "swipe" }, { tag: "dial" }]
        }
        function test_aClickOnTheFaceOpensTheMarkets(data) {
            testApp.homeSettings.marketStyle = data.tag
            const card = createTemporaryObject(scene, root)
            verify(card.state !== null)
            compare(card.state.look, data.tag)
            compare(card.state.active, true)
            tryVerify(() => card.height > 40)
            // Low in the face, clear of any hide button.
            mouseClick(card, card.width / 2, card.height - 14)
            compare(testApp.model.route, "trade")
            compare(testApp.model.tabRequest, "markets")
            compare(card.hides, 0)
        }

        function test_theHideButtonHidesWithoutOpening_data() {
            return [
                { tag: "holo", button: "holoHide" },
                { tag: "stocks", button: "marketsHide" },
                { tag: "swipe", button: "swipeHide" },
                { tag: "rings", button: "marketsHide" },
                // A stored text that names no look draws holo, with holo's own button only.
                { tag: "Stocks", button: "holoHide" },
            ]
        }
        function test_theHideButtonHidesWithoutOpening(data) {
            testApp.homeSettings.marketStyle = data.tag
            const card = createTemporaryObject(scene, root)
            tryVerify(() => card.height > 40)
            const shared = findChild(card, "marketsHide")
            compare(shared.visible, data.button === "marketsHide")
            const button = findChild(card, data.button)
            verify(button.visible)
            mouseClick(button)
            compare(card.hides, 1)
            compare(testApp.model.route, "home")
            compare(testApp.model.tabRequest, "")
        }

        function test_theSpotlightsLogosPickTheCoin() {
            testApp.homeSettings.marketStyle = "spotlight"
            const card = createTemporaryObject(scene, root)
            tryVerify(() => card.height > 40)
            compare(card.state.spot, 0)
            compare(findChild(card, "spotlightName").text, "Bitcoin")
            mouseClick(findChild(card, "spotlightCoin:SOL"))
            compare(card.state.spot, 2)
            compare(findChild(card, "spotlightName").text, "Solana")
            verify(findChild(card, "spotlightCoin:SOL").Accessible.selected)
            // The logos take their own clicks: nothing opened.
            compare(testApp.model.route, "home")
            mouseClick(findChild(card, "spotlightCoin:SOL"))
            compare(card.state.spot, 2)
        }

        function test_noPricesYetReadAsDashesInTheUpColour() {
            testApp.homeSettings.marketStyle = "moodBar"
            const card = createTemporaryObject(scene, root)
            tryVerify(() => card.height > 40)
            const figure = findChild(card, "moodBarFigure")
            compare(figure.text, "\u2014")
            compare(figure.color, Theme.green)
            compare(findChild(card, "moodSegment:5").on, true)
            compare(findChild(card, "moodSegment:6").on, false)
        }
    }
}
