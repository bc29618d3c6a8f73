import QtQuick
import Brisel

// A wallet's history (`walletID`, "" for every wallet) from the activity feed as it stands, with a
// network filter; an entry opens in detail in place of the list, and Back returns to the list with
// the filter as it was. It starts no load.
Item {
    id: sheet
    property AppRoot app: null
    property string walletID: ""
    readonly property alias history: history
    readonly property Item current: shown.item
    signal dismiss()

    objectName: "historySheet"
    implicitWidth: shown.item ? shown.item.implicitWidth : 540
    implicitHeight: shown.item ? shown.item.implicitHeight : 0
    width: implicitWidth
    height: implicitHeight

    HistorySheetState {
        id: history
        feed: sheet.app ? sheet.app.activity : null
        wallets: sheet.app ? sheet.app.wallets : null
        walletID: sheet.walletID
    }

    Loader {
        id: shown
        focus: true
        sourceComponent: history.detailID.length > 0 ? detailView : listView
        onLoaded: { item.opacity = 0; fade.restart() }
        NumberAnimation { id: fade; target: shown.item; property: "opacity"; to: 1; duration: Motion.duration(0.3); easing.type: Motion.easing(1.0) }
    }
    Component {
        id: detailView
        ActivityDetailSheet {
            app: sheet.app
            focus: true
            itemID: history.detailID
            hasBack: true
            onBack: history.detailID = ""
            onDismiss: sheet.dismiss()
        }
    }
    Component {
        id: listView
        SheetChrome {
            objectName: "historyList"
            focus: true
            title: "History"
            subtitle: history.subtitle
            width: 540
            app: sheet.app
            onDismiss: sheet.dismiss()
            Item {
                width: parent.width
                height: filter.implicitHeight
                Text {
                    objectName: "historyCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: history.countText
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted
                }
                ChainFilter {
                    id: filter
                    objectName: "historyFilter"
                    anchors.right: parent.right
                    chainID: history.chainID
                    onChosen: (id) => history.chainID = id
                }
            }
            EmptyNote {
                objectName: "historyEmpty"
                visible: rows.count === 0
                width: parent.width
                text: history.emptyText
            }
            Column {
                width: parent.width
                Repeater {
                    id: rows
                    model: history.rows
                    delegate: Column {
                        id: entry
                        required property int index
                        required property string itemID
                        required property string what
                        required property string detailLine
                        required property string amountText
                        required property string symbol
                        required property string badge
                        required property string status
                        required property bool incoming
                        required property bool statusFailed
                        width: parent.width
                        ActivityRow {
                            objectName: "historyRow"
                            width: parent.width
                            what: entry.what
                            detailLine: entry.detailLine
                            amountText: entry.amountText
                            symbol: entry.symbol
                            badge: entry.badge
                            status: entry.status
                            incoming: entry.incoming
                            statusFailed: entry.statusFailed
                            onTapped: history.detailID = entry.itemID
                        }
                        Hairline { width: parent.width; visible: entry.index < rows.count - 1 }
                    }
                }
            }
            ExplorerLinks {
                objectName: "historyLinks"
                width: parent.width
                app: sheet.app
                walletID: sheet.walletID
                chainID: history.chainID
            }
        }
    }
}
