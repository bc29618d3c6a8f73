import QtQuick
import Brisel

// The explorer links under a wallet's history: the note, then one chip per network that opens the
// explorer's page of the wallet's address in the browser. Draws nothing without a wallet.
Column {
    id: links
    // The app, whose wallets' addresses the links open.
    property AppRoot app: null
    property string walletID: ""
    property string chainID: ""
    readonly property alias linksState: linksState

    visible: linksState.shown
    spacing: 6
    topPadding: 10

    ExplorerLinksState {
        id: linksState
        wallets: links.app ? links.app.wallets : null
        walletID: links.walletID
        chainID: links.chainID
    }

    Text {
        objectName: "explorerNote"
        width: links.width
        text: linksState.note
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.hint
        wrapMode: Text.Wrap
    }
    WrapRow {
        width: links.width
        spacing: 6
        Repeater {
            model: linksState.chips
            delegate: SelectChip {
                required property var modelData
                objectName: "explorer-" + modelData.chainID
                text: modelData.name
                logo: modelData.logo
                on: false
                onClicked: Qt.openUrlExternally(modelData.url)
            }
        }
    }
}
