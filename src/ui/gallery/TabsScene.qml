import QtQuick
import Brisel

// The tab row in a given width, so that each of its three layouts shows.
Rectangle {
    color: Theme.bg
    PageTabs {
        x: 24
        y: 24
        width: parent.width - 48
        tabs: [["overview", "Overview"], ["positions", "Positions"], ["orders", "Open orders"], ["history", "Trade history"], ["funding", "Funding"], ["settings", "Settings"]]
        selection: "orders"
    }
}
