import QtQuick
import Brisel

// The tokens tab: one row per token of one wallet (`walletID`, "" for every wallet) on the network
// its filter chose, main networks first, then by value. A tapped row asks `tokenChosen` with the
// filter's network and the row's group id, for the page's token sheet.
Column {
    id: tokens
    // The app, whose wallets' holdings this lists.
    property AppRoot app: null
    property string walletID: ""
    readonly property alias listState: listState
    signal tokenChosen(string chainID, string groupID)

    spacing: 6

    TokenListState {
        id: listState
        wallets: tokens.app ? tokens.app.wallets : null
        walletID: tokens.walletID
    }

    Item {
        width: tokens.width
        height: Math.max(header.implicitHeight, filter.implicitHeight)
        Text {
            id: header
            objectName: "tokenHeader"
            anchors.verticalCenter: parent.verticalCenter
            text: listState.header
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        ChainFilter {
            id: filter
            objectName: "tokenFilter"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            chainID: listState.chainID
            onChosen: (id) => listState.chainID = id
        }
    }
    EmptyNote {
        objectName: "tokenEmpty"
        visible: rows.count === 0
        width: tokens.width
        text: listState.emptyText
    }
    Column {
        width: tokens.width
        Repeater {
            id: rows
            model: listState.rows
            delegate: Column {
                id: entry
                required property int index
                required property string groupID
                required property string symbol
                required property bool testnet
                required property string amount
                required property var chainLogos
                required property string chainName
                required property string logoChainID
                required property string logoChainLogo
                required property bool priced
                required property string value
                required property string change
                required property int changeSign
                required property string noPrice
                width: tokens.width
                RowButtonStyle {
                    objectName: "tokenRow"
                    width: parent.width
                    onClicked: tokens.tokenChosen(listState.chainID, entry.groupID)
                    contentItem: Item {
                        implicitHeight: 32 + 20
                        TokenLogo {
                            id: logo
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: entry.symbol
                            chainId: entry.logoChainID
                            chainLogo: entry.logoChainLogo
                            size: 32
                        }
                        Column {
                            anchors.left: logo.right
                            anchors.leftMargin: 12
                            anchors.right: valueColumn.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Row {
                                spacing: 6
                                Text { text: entry.symbol; textFormat: Text.PlainText; font.pointSize: Theme.pt(14); font.weight: Font.Medium; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                                PillTag { visible: entry.testnet; text: "Testnet"; tint: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
                            }
                            Row {
                                spacing: 6
                                Text { objectName: "tokenAmount"; text: entry.amount; textFormat: Text.PlainText; font.pointSize: Theme.pt(12.5); color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
                                ChainStack { visible: entry.chainLogos.length >= 2; logos: entry.chainLogos; size: 13; anchors.verticalCenter: parent.verticalCenter }
                                Text { visible: entry.chainName.length > 0; text: entry.chainName; textFormat: Text.PlainText; font.pointSize: Theme.pt(12.5); color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
                            }
                        }
                        Column {
                            id: valueColumn
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                objectName: "tokenValue"
                                anchors.right: parent.right
                                text: entry.priced ? entry.value : entry.noPrice
                                textFormat: Text.PlainText
                                font.pointSize: Theme.pt(entry.priced ? 14 : 13)
                                color: entry.priced ? Theme.text : Theme.hint
                            }
                            Text {
                                objectName: "tokenChange"
                                anchors.right: parent.right
                                visible: entry.priced && entry.change.length > 0
                                text: entry.change
                                textFormat: Text.PlainText
                                font.pointSize: Theme.pt(12.5)
                                color: entry.changeSign > 0 ? Theme.green : entry.changeSign < 0 ? Theme.red : Theme.muted
                            }
                        }
                    }
                }
                Hairline { visible: entry.index < rows.count - 1 }
            }
        }
    }
}
