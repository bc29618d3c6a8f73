import QtQuick
import Brisel

// The exchange's sheets over the gallery's app root: the connect sheet (the scene's C++ types the
// pair and presses Connect) or, with `sheet` "account", the account sheet of a stored pair.
Rectangle {
    id: scene
    property AppRoot app: null
    property string sheet: "connect"
    color: "#E6E6E4"

    BinanceConnectSheet {
        objectName: "binanceConnectSheet"
        visible: scene.sheet === "connect"
        x: 20
        y: 20
        app: scene.app
    }
    Loader {
        active: scene.sheet === "account"
        x: 20
        y: 20
        sourceComponent: Component {
            BinanceSheet { app: scene.app }
        }
    }
}
