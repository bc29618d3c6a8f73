import QtQuick
import Brisel

// The swap sheet over the gallery's app root; the scene's C++ opens it and types the amount.
Rectangle {
    id: scene
    property AppRoot app: null
    color: "#E6E6E4"

    SwapSheet {
        objectName: "swapSheet"
        x: 20
        y: 20
        app: scene.app
    }
}
