import QtQuick
import Brisel

// The browser page's frame from plain values at `frameWidth`, over a stand-in of the page; `menu`
// opens the page menu.
Rectangle {
    id: scene
    property AppRoot app: null
    property real frameWidth: width
    property string url: "https://app.example.com/swap/ETH%20USDC?ref=1"
    property bool loading: false
    property real progress: 0
    property string failure: ""
    property string engineBlock: ""
    property var warnings: []
    property bool connected: false
    property bool evm: false
    property string chainName: ""
    property string header: ""
    property bool saved: false
    property bool menu: false
    readonly property bool compactFrame: frameWidth < 560
    color: Theme.bg
    BrowserFrame {
        id: frame
        width: scene.frameWidth
        height: scene.height
        compact: scene.compactFrame
        url: scene.url
        host: scene.url.split("/")[2] || ""
        path: scene.url.indexOf("/swap") > 0 ? "/swap/ETH USDC" : ""
        addressLabel: "Address " + host + ". Tap to edit."
        canGoBack: true
        loading: scene.loading
        progress: scene.progress
        barWidth: Math.max(scene.frameWidth * scene.progress, 24)
        failure: scene.failure
        engineBlock: scene.engineBlock
        secure: scene.url.indexOf("https:") === 0
        warnings: scene.warnings
        connected: scene.connected
        evmConnected: scene.evm
        chainName: scene.chainName
        header: scene.header
        chains: [{ "id": "ethereum", "name": "Ethereum", "current": true }, { "id": "base", "name": "Base", "current": false },
                 { "id": "arbitrum", "name": "Arbitrum", "current": false }]
        saved: scene.saved
        outsideText: "Open in your browser"
        Rectangle {
            anchors.fill: parent
            color: Theme.subtle
            Text { anchors.centerIn: parent; text: "Page"; color: Theme.faint; font.pixelSize: 28 }
        }
    }
    // Once the scene is in its window.
    Timer { running: scene.menu; interval: 50; onTriggered: frame.menu.popup(frame.width - 250, 44) }
}
