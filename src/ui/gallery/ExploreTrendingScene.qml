import QtQuick
import Brisel

// The Trending tab alone, before the store has asked for anything: its loading row.
Rectangle {
    id: scene
    property AppRoot app: null
    readonly property ExploreState state: app ? app.explorePage(scene) : null
    color: Theme.bg
    ExploreTrending {
        x: 32
        y: 24
        width: scene.width - 64
        state: scene.state
    }
}
