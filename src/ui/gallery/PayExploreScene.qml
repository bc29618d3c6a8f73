import QtQuick
import Brisel

// The explore sheet with a search text (`query`): every service, a filtered list, or no results.
Rectangle {
    id: scene
    property AppRoot app: null
    property string query
    color: "#D9D6D0"
    PayExploreSheet {
        x: 24
        y: 24
        app: scene.app
        label: "services"
        items: PayServices.moreServices()
        q: scene.query
    }
}
