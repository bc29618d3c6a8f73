import QtQuick
import Brisel

// The Explore page at `pageWidth` on `tab`, with `query` typed (which shows All).
Rectangle {
    id: scene
    property AppRoot app: null
    property string tab: "new"
    property string query: ""
    property real pageWidth: width
    color: Theme.bg
    ExplorePage {
        id: page
        width: scene.pageWidth
        height: scene.height
        app: scene.app
        Component.onCompleted: { page.state.tab = scene.tab; if (scene.query.length > 0) page.state.q = scene.query }
    }
}
