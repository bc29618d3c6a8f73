import QtQuick
import Brisel

// The all-wallets overview over the scene's wallets, at the scene's width, on the tab it names.
Rectangle {
    id: scene
    property AppRoot app: null
    property string tab: "tokens"
    property bool wide: width > 720 + 56
    color: Theme.subtle
    Flickable {
        anchors.fill: parent
        contentHeight: overview.implicitHeight + 48
        AllWalletsView {
            id: overview
            x: 28
            y: 24
            width: scene.width - 56
            app: scene.app
            tab: scene.tab
            wide: scene.wide
        }
    }
}
