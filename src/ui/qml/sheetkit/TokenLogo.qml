import QtQuick
import Brisel

// A token's logo with its network's logo as a small badge sticking out past the bottom-trailing
// corner (0.44 of the size, on a white ring); no badge without a network, for the network's own
// coin, or for "SOL" on Solana. `chainId` empty: no network.
Item {
    id: token
    property string symbol
    property string chainId
    property string chainLogo
    property real size: 28
    readonly property bool badged: Ui.tokenBadge(symbol, chainId, chainLogo)
    implicitWidth: size
    implicitHeight: size
    LogoMark { name: token.symbol; size: token.size }
    Rectangle {
        objectName: "tokenBadge"
        visible: token.badged
        width: token.size * 0.44 + 3
        height: width
        radius: width / 2
        color: Theme.bg
        x: token.size - width + token.size * 0.1
        y: token.size - height + token.size * 0.08
        LogoMark { anchors.centerIn: parent; name: token.chainLogo; size: token.size * 0.44 }
    }
}
