import QtQuick
import Brisel

// The services tab on one category (`cat`), with the explore entry 36 below it.
Rectangle {
    id: scene
    property AppRoot app: null
    property string cat: "All"
    color: Theme.bg
    Column {
        x: 28
        y: 24
        width: Math.min(680, parent.width - 56)
        PayApis { cat: scene.cat }
        Item { width: 1; height: 36 }
        PayExploreMore { app: scene.app; label: "services"; items: PayServices.moreServices() }
    }
}
