import QtQuick
import Brisel

// The exchange's connect sheet over the gallery's app root; the scene's C++ types the pair and
// presses Connect.
Rectangle {
    id: scene
    property AppRoot app: null
    color: "#E6E6E4"

    BinanceConnectSheet {
        objectName: "binanceConnectSheet"
        x: 20
        y: 20
        app: scene.app
    }
}
