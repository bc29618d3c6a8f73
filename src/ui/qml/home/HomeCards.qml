import QtQuick
import Brisel

// The home page's card row: the money slot (the project's money inside a known project, else the
// balance) or the markets card, then today's tasks; side by side when the state says so, else
// stacked. The hide buttons turn their stored switches off through the state, animated.
Item {
    id: row
    property AppRoot app: null
    property HomeState state: null
    readonly property bool side: !!(state && state.sideBySide)
    readonly property real cardWidth: side ? (width - 14) / 2 : width
    readonly property bool first: !!(state && (state.moneyCard || state.marketsCard))
    readonly property bool second: !!(state && state.todayCard)

    implicitHeight: side ? Math.max(firstCard.height, todayCard.height)
                         : (first ? firstCard.height : 0) + (first && second ? 14 : 0) + (second ? todayCard.height : 0)
    height: implicitHeight

    Loader {
        id: firstCard
        objectName: "firstCard"
        active: row.first
        visible: active
        width: row.cardWidth
        height: item ? item.implicitHeight : 0
        sourceComponent: !row.state ? null
                         : row.state.projectMoneyCard ? projectMoney
                         : row.state.moneyCard ? balance : markets
    }
    Loader {
        id: todayCard
        objectName: "secondCard"
        active: row.second
        visible: active
        x: row.side ? row.cardWidth + 14 : 0
        y: row.side || !row.first ? 0 : firstCard.height + 14
        width: row.cardWidth
        height: item ? item.implicitHeight : 0
        sourceComponent: TodayCard {
            title: row.state.todayTitle
            rows: row.state.todayRows
            empty: row.state.todayEmpty
            onToggle: (id) => row.state.toggleTask(id)
            onOpen: (id) => row.state.openTask(id)
            onHide: row.state.hideToday()
        }
    }
    Component {
        id: projectMoney
        ProjectMoneyCard {
            money: row.state.projectMoney
            onOpen: row.state.openProject(row.state.projectMoney.name)
        }
    }
    Component {
        id: balance
        HomeBalanceCard {
            invite: row.state.inviteWallet
            figure: row.state.balanceText
            kind: row.state.balanceKind
            note: row.state.balanceNote
            count: row.state.walletCount
            onOpen: row.state.openWallets("")
            onCreate: row.state.openWallets("create")
            onHide: row.state.hideBalance()
        }
    }
    Component {
        id: markets
        HomeMarketsCard {
            app: row.app
            onHide: row.state.hideMarkets()
        }
    }
}
