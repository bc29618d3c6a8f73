import QtQuick
import Brisel

// The detail sheet of one Hyperliquid perp position, for the market `coin`: a header with the
// market's logo, name and side, then (scrolling) the position's details, or the closed state while
// the account holds no position there. Closes go to the review through `host`; their result goes to
// the opener through done(). The polls run while the sheet is shown. Made anew for each opening.
Item {
    id: sheet
    property AppRoot app: null
    property ApprovalHost host: null
    property string coin
    property bool reduceMotion: false
    readonly property alias sheetState: positionState
    signal done(string title, string note)
    signal dismiss()

    implicitWidth: 540
    implicitHeight: 680
    width: 540

    PerpPositionSheetState {
        id: positionState
        terminal: sheet.app ? sheet.app.tradePage.terminal : null
        coin: sheet.coin
        active: sheet.visible
        windowShown: sheet.Window.window ? sheet.Window.window.visibility !== Window.Minimized
                                           && sheet.Window.window.visibility !== Window.Hidden : true
        onDone: (title, note) => sheet.done(title, note)
    }

    SheetPaper { anchors.fill: parent }

    Column {
        anchors.fill: parent
        spacing: 0
        PerpSheetHeader {
            width: parent.width
            height: implicitHeight
            coin: sheet.coin
            logoKey: positionState.logoKey
            title: positionState.title
            subtitle: positionState.subtitle
            onDismiss: sheet.dismiss()
        }
        Hairline {}
        ThinScrollView {
            width: parent.width
            height: sheet.height - y
            Column {
                x: 20
                width: sheet.width - 40
                topPadding: 16
                bottomPadding: 24
                PerpSheetDetails {
                    objectName: "sheetDetails"
                    visible: opacity > 0
                    opacity: positionState.hasPosition ? 1 : 0
                    Behavior on opacity { enabled: !sheet.reduceMotion; NumberAnimation { duration: Motion.duration(0.3) } }
                    width: parent.width
                    height: positionState.hasPosition ? implicitHeight : 0
                    pnl: positionState.pnl
                    pnlTone: positionState.pnlTone
                    marginReturn: positionState.marginReturn
                    marginReturnTone: positionState.marginReturnTone
                    stats: positionState.stats
                    fundingLine: positionState.fundingLine
                    protections: positionState.protections
                    orders: positionState.otherOrders
                    ordersTitle: positionState.ordersTitle
                    closeOptions: positionState.closeButtons
                    closing: positionState.closing
                    cancelling: positionState.cancelling
                    error: positionState.hasPosition ? positionState.error : ""
                    explorerLink: positionState.explorerLink
                    reduceMotion: sheet.reduceMotion
                    onCloseAsked: (fraction) => positionState.close(fraction, sheet.host)
                    onCancelAsked: (oid) => positionState.cancel(oid)
                    onExplorerAsked: Ui.openInBrowser(positionState.explorerLink)
                }
                TradeEmpty {
                    objectName: "sheetClosed"
                    visible: !positionState.hasPosition
                    width: parent.width
                    icon: "checkmark.circle"
                    title: positionState.closedTitle
                    note: "It's closed, or the order hasn't filled yet. Open one from Markets."
                    actionTitle: "Done"
                    onActivated: sheet.dismiss()
                }
            }
        }
    }
}
