import QtQuick
import Brisel

// The add-site sheet with `typed` in its field: empty (the hint), no address yet, or an address.
Rectangle {
    id: scene
    property AppRoot app: null
    property string typed: ""
    color: "#D9D6D0"
    AddSiteSheet {
        id: sheet
        x: 24
        y: 24
        app: scene.app
        Component.onCompleted: if (scene.typed.length > 0) sheet.text = scene.typed
    }
}
