import QtQuick
import Brisel

// The home page's markets card: the four majors in the look the user chose, over a state of its own
// that polls the market feed every minute while the card is on screen and its window shown, loads
// the sparklines the look draws and turns the spotlight. A click opens the Trade page on its
// markets; the hide button raises `hide` for the home page to act on.
Item {
    id: card
    objectName: "homeMarketsCard"
    property AppRoot app: null
    signal hide()
    readonly property HomeMarketsState state: app ? app.homeMarkets(card) : null

    implicitWidth: body.implicitWidth
    implicitHeight: body.implicitHeight

    Binding { target: card.state; property: "look"; value: card.app ? card.app.homeSettings.marketLook : "holo"; when: card.state !== null }
    Binding { target: card.state; property: "windowShown"; value: card.Window.window !== null && card.Window.window.visible; when: card.state !== null }
    Binding { target: card.state; property: "windowActive"; value: card.Window.active; when: card.state !== null }
    Binding { target: card.state; property: "active"; value: card.visible; when: card.state !== null }

    MarketsCardBody {
        id: body
        width: card.width
        look: card.state ? card.state.look : "holo"
        figures: card.state ? card.state.figures : null
        spark: card.state ? card.state.spark : ({})
        spot: card.state ? card.state.spot : 0
        status: card.state ? card.state.status : ""
        onOpen: if (card.app) card.app.model.openPage("trade", "markets")
        onHide: card.hide()
        onPick: (index) => card.state.spot = index
    }
}
