import QtQuick
import Brisel

// The gas list over the fixture wallets: every wallet on the main networks (ETH on Ethereum and on
// Base, every other coin empty), and the test networks.
Rectangle {
    id: scene
    property AppRoot app: null
    color: Theme.bg
    Row {
        x: 28
        y: 20
        spacing: 40
        GasList { width: 420; app: scene.app }
        GasList { id: tests; width: 420; app: scene.app }
    }
    // The second list switched to the test networks once it is laid out.
    Timer { running: true; interval: 50; onTriggered: tests.gasState.testnets = true }
}
