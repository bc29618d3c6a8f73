import QtQuick
import Brisel

// The schedule tab: the next-seven-days and status cards over the scheduled payments in the order
// they fall due (side by side on a wide page, stacked on a compact one), or the empty state. A row
// opens its payment in the schedule sheet; its menu pays it now through Send, pauses or resumes it,
// edits or deletes it, at once and without a toast.
Column {
    id: tab
    property AppRoot app: null
    property bool compact: false
    // The payment whose sheet is open (its id), and whether the sheet of a new one is open.
    property string open: ""
    property bool creating: false
    readonly property alias scheduleState: scheduleState
    readonly property alias editSheet: editSheet
    readonly property alias newSheet: newSheet

    width: parent ? parent.width : implicitWidth
    spacing: 26

    PayScheduleState {
        id: scheduleState
        payments: tab.app ? tab.app.payments : null
        model: tab.app ? tab.app.model : null
        wallets: tab.app ? tab.app.wallets : null
    }

    EmptyState {
        objectName: "scheduleEmpty"
        visible: !tab.app || tab.app.payments.paymentCount === 0
        symbol: "calendar.badge.clock"
        title: "No scheduled payments"
        text: "Schedule rent, a salary or a subscription. Each one shows on your calendar."
        BlackButton {
            objectName: "scheduleFirst"
            text: "Schedule a payment"
            symbol: "plus"
            onClicked: tab.creating = true
        }
    }

    PayCards {
        objectName: "scheduleCards"
        visible: tab.app !== null && tab.app.payments.paymentCount > 0
        compact: tab.compact
        bars: scheduleState.bars
        weekTotal: scheduleState.weekTotal
        leavesOut: scheduleState.leavesOut
        dueCount: scheduleState.dueCount
        dueText: scheduleState.dueText
    }

    Column {
        objectName: "scheduleList"
        visible: tab.app !== null && tab.app.payments.paymentCount > 0
        width: parent.width
        PaySectionTitle { title: "Scheduled" }
        // Only the rows near the visible part of the page are made. A row that joins fades in;
        // rows that move to their new place glide there.
        WindowedList {
            id: rows
            objectName: "scheduleRows"
            width: parent.width
            model: tab.app ? tab.app.payments.upcomingList : null
            add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.duration(0.5) } }
            move: Transition { NumberAnimation { property: "y"; duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
            displaced: Transition { NumberAnimation { property: "y"; duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
            delegate: PayScheduleRow {
                required property var model
                required property int index
                objectName: "scheduleRow"
                width: rows.width
                // A row kept for reuse is hidden until it shows another payment.
                ListView.onPooled: visible = false
                ListView.onReused: visible = true
                first: index === 0
                payee: model.payee
                detail: scheduleState.detailText(model.note, model.repeats)
                amountText: scheduleState.amountText(model.amount, model.token)
                whenText: model.whenText
                paused: model.paused
                late: model.paused || model.whenText === "Due"
                payable: scheduleState.payable(model.addr, model.amount)
                onOpened: tab.open = model.paymentID
                onPayNow: scheduleState.payNow(model.paymentID)
                onTogglePause: tab.app.payments.togglePause(model.paymentID)
                onRemove: tab.app.payments.removePayment(model.paymentID)
            }
        }
    }

    PayPopup {
        id: editSheet
        objectName: "editPaymentSheet"
        open: tab.open.length > 0 && tab.visible
        onClosed: tab.open = ""
        sheet: Component {
            PayScheduleSheet {
                app: tab.app
                paymentID: tab.open
                onDismiss: editSheet.close()
            }
        }
    }
    PayPopup {
        id: newSheet
        objectName: "newPaymentSheet"
        open: tab.creating && tab.visible
        onClosed: tab.creating = false
        sheet: Component {
            PayScheduleSheet {
                app: tab.app
                onDismiss: newSheet.close()
            }
        }
    }
}
