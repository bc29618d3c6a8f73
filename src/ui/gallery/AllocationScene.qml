import QtQuick
import Brisel

// The allocation card over the scene's wallets.
Rectangle {
    id: scene
    property AppRoot app: null
    color: Theme.subtle
    AllocationCard { x: 24; y: 24; width: scene.width - 48; app: scene.app }
}
