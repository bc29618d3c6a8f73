import QtQuick
import Brisel

// The activity tab: the shared feed's rows of one wallet (`walletID`, "" for all wallets) on the
// network its filter chose. While visible it keeps the feed fresh (an unforced refresh when it shows
// and whenever the wallets change); its refresh control and retry force one. A tapped row asks
// `open` with the row's id.
ActivityListBody {
    id: activity
    // The app: its activity feed and its wallets.
    property AppRoot app: null
    property string walletID: ""
    readonly property alias listState: listState

    ActivityListState {
        id: listState
        feed: activity.app ? activity.app.activity : null
        wallets: activity.app ? activity.app.wallets : null
        walletID: activity.walletID
        active: activity.visible
    }

    rows: listState.rows
    countText: listState.countText
    status: listState.status
    statusText: listState.statusText
    failureText: listState.failureText
    sourceNote: listState.sourceNote
    refreshEnabled: listState.refreshEnabled
    chainID: listState.chainID
    onRefreshAsked: listState.refresh()
    onChainChosen: (id) => listState.chainID = id
}
