import QtQuick
import Brisel

// The Hyperliquid perp terminal: the market header, the status row when the perps list failed and
// the market is unknown, the assistant bar, and the panels, wide (chart above book beside a
// 300-point ticket column) from 760 points, else in one column (chart, ticket, positions, book).
// The ticket column holds the order ticket, its submission block and the ask field, then the
// market's position panel (shown while there is something in it). Building a terminal starts its state afresh; its polls run while it is on screen and its
// window shown. The panels take values from the state and hand intents back to it.
Item {
    id: terminal
    property AppRoot app: null
    // The Trade page's approval host: the reviewed order is handed to it.
    property ApprovalHost host: null
    readonly property TradeTerminalState state: app ? app.tradePage.terminal : null
    readonly property bool busy: app !== null && app.model.busy
    readonly property bool shown: visible && Window.window !== null
                                  && Window.window.visibility !== Window.Hidden
                                  && Window.window.visibility !== Window.Minimized

    implicitHeight: column.implicitHeight
    Component.onCompleted: if (state) state.reset()
    Component.onDestruction: if (state) state.active = false
    Binding { target: terminal.state; property: "active"; value: terminal.visible; when: terminal.state !== null }
    Binding { target: terminal.state; property: "windowShown"; value: terminal.shown; when: terminal.state !== null }
    onWidthChanged: if (state && width > 0) state.width = width

    Column {
        id: column
        width: parent.width
        spacing: 0
        visible: terminal.state !== null
        TradeMarketHeader {
            objectName: "marketHeader"
            width: parent.width
            wide: terminal.state ? terminal.state.wide : true
            sym: terminal.state ? terminal.state.sym : ""
            logoKnown: terminal.state ? terminal.state.logoKnown : false
            stats: terminal.state ? terminal.state.stats : []
            open: terminal.state ? terminal.state.pickOpen : false
            menuRows: terminal.state ? terminal.state.menuList : []
            menuState: terminal.state ? terminal.state.menuState : ""
            menuFailedText: terminal.state ? terminal.state.feedFailureText : ""
            menuPlaceholder: terminal.state ? terminal.state.menuPlaceholder : ""
            menuQuery: terminal.state ? terminal.state.menuQuery : ""
            onToggled: terminal.state.pickOpen = !terminal.state.pickOpen
            onDismissed: terminal.state.pickOpen = false
            onQueryEdited: (q) => terminal.state.menuQuery = q
            onPicked: (coin) => terminal.state.choose(coin)
        }
        MarketStatus {
            objectName: "feedStatus"
            visible: terminal.state !== null && terminal.state.feedFailed
            width: parent.width
            kind: "failed"
            text: terminal.state ? terminal.state.feedFailureText : ""
            retryable: true
            onRetry: terminal.state.refreshPerps()
        }
        TradeAssistantBar {
            objectName: "assistantBar"
            width: parent.width
            rangeOn: terminal.state ? terminal.state.rangeOn : false
            hasCandles: terminal.state ? terminal.state.candles.length > 0 : false
            known: terminal.state ? terminal.state.known : false
            busy: terminal.busy
            onRangeAsked: terminal.state.toggleRange()
            onMoveAsked: terminal.app.tradePage.sendMove()
            onPlanAsked: terminal.app.tradePage.sendPlan()
        }
        Loader {
            objectName: "panels"
            width: parent.width
            sourceComponent: terminal.state && !terminal.state.wide ? narrow : wide
        }
    }
    Component {
        id: chart
        TradeChartPanel {
            objectName: "chartPanel"
            tf: terminal.state.tf
            identity: terminal.state.coin + terminal.state.tf
            candles: terminal.state.candles
            levels: terminal.state.levels
            padTo: terminal.state.padTo
            span: terminal.state.chartSpan
            chartState: terminal.state.chartState
            onTimeframeChosen: (tf) => terminal.state.tf = tf
            onRetry: terminal.state.loadCandles()
        }
    }
    Component {
        id: book
        TradeBookPanel {
            objectName: "bookPanel"
            panel: terminal.state.panel
            ready: terminal.state.bookReady
            bookState: terminal.state.bookState
            source: terminal.state.bookSource
            sym: terminal.state.sym
            asks: terminal.state.askRows
            bids: terminal.state.bidRows
            mark: terminal.state.markText
            spread: terminal.state.spreadText
            trades: terminal.state.tradeRows
            onPanelChosen: (panel) => terminal.state.panel = panel
            onRetry: terminal.state.loadBook()
        }
    }
    Component {
        id: ask
        Column {
            spacing: 14
            TradeTicket {
                objectName: "ticket"
                width: parent.width
                type: terminal.state.type
                side: terminal.state.side
                limitText: terminal.state.limitText
                limitPlaceholder: terminal.state.limitPlaceholder
                margin: terminal.state.margin
                marginTop: terminal.state.marginTop
                marginContinuous: terminal.state.marginContinuous
                lev: terminal.state.lev
                levCap: terminal.state.levCap
                levContinuous: terminal.state.levContinuous
                notice: terminal.state.notice
                warning: terminal.state.warning
                tpText: terminal.state.tpText
                slText: terminal.state.slText
                sizeText: terminal.state.sizeText
                tpMove: terminal.state.tpMove
                slMove: terminal.state.slMove
                liqText: terminal.state.liqText
                onTypeChosen: (type) => terminal.state.type = type
                onSideChosen: (side) => terminal.state.chooseSide(side)
                onLimitEdited: (text) => terminal.state.limitText = text
                onMarginChosen: (value) => terminal.state.margin = value
                onLevChosen: (value) => terminal.state.lev = value
                onTpEdited: (text) => terminal.state.tpText = text
                onSlEdited: (text) => terminal.state.slText = text
            }
            TradeSubmit {
                objectName: "submitBlock"
                width: parent.width
                face: terminal.state.submitFace
                title: terminal.state.submitTitle
                side: terminal.state.side
                placing: terminal.state.placing
                canSubmit: terminal.state.canSubmit
                depositNote: terminal.state.depositNote
                balanceLine: terminal.state.balanceLine
                unreachableText: terminal.state.unreachableText
                accountLoaded: terminal.state.accountLoaded
                orderError: terminal.state.orderError
                done: terminal.state.done
                reduceMotion: terminal.app.tradePage.reduceMotion
                Component.onCompleted: terminal.state.submitAppeared()
                Component.onDestruction: terminal.state.submitGone()
                onCreateWalletAsked: terminal.app.tradePage.createWallet()
                onRetryAsked: terminal.state.retryAccount()
                onDepositAsked: terminal.app.tradePage.deposit()
                onSubmitAsked: terminal.state.review(terminal.host)
                onFinished: (id) => terminal.state.clearDone(id)
            }
            TradeAskField {
                objectName: "askBox"
                width: parent.width
                text: terminal.state.ask
                sym: terminal.state.sym
                askable: terminal.state.askable
                busy: terminal.busy
                onEdited: (text) => terminal.state.ask = text
                onSendAsked: terminal.app.tradePage.sendAsk()
            }
        }
    }
    Component {
        id: positions
        TradePositionPanel {
            objectName: "positionPanel"
            header: terminal.state.positionHeader
            position: terminal.state.positionCard
            orders: terminal.state.otherOrders
            closeOptions: terminal.state.closeButtons
            closing: terminal.state.closing
            cancelling: terminal.state.cancelling
            error: terminal.state.positionError
            done: terminal.state.doneAt === "position" ? terminal.state.done : ({})
            reduceMotion: terminal.app.tradePage.reduceMotion
            onCloseAsked: (fraction) => terminal.state.closeHere(fraction, terminal.host)
            onCancelAsked: (oid) => terminal.state.cancelHere(oid)
            onFinished: (id) => terminal.state.clearDone(id)
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.25) } }
        }
    }
    Component {
        id: wide
        Row {
            objectName: "widePanels"
            topPadding: 6
            spacing: 28
            Column {
                width: Math.max(0, parent.width - 300 - 28)
                spacing: 22
                Loader { width: parent.width; sourceComponent: chart }
                Loader { width: parent.width; sourceComponent: book }
            }
            Column {
                width: 300
                spacing: 22
                Loader { width: parent.width; sourceComponent: ask }
                Loader {
                    objectName: "positionSlot"
                    width: parent.width
                    visible: active
                    active: terminal.state.positionShown
                    sourceComponent: positions
                }
            }
        }
    }
    Component {
        id: narrow
        Column {
            objectName: "narrowPanels"
            topPadding: 6
            spacing: 22
            Loader { width: parent.width; sourceComponent: chart }
            Loader { width: parent.width; sourceComponent: ask }
            Loader {
                objectName: "positionSlot"
                width: parent.width
                visible: active
                active: terminal.state.positionShown
                sourceComponent: positions
            }
            Loader { width: parent.width; sourceComponent: book }
        }
    }
}
