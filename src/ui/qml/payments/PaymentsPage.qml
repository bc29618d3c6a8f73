import QtQuick
import Brisel

// The Payments page: Schedule, Payees, Transfer and the catalogue of pay-per-use services; the
// Schedule button (Ctrl+Shift+N) starts a new payment from any tab. The page is
// compact while it is narrower than 640. A tab request naming one of the four tabs exactly is taken
// when the page shows; any other word is left where it is.
Page {
    id: page
    property AppRoot app: null
    readonly property string route: "payments"
    // Wide until the page has a width.
    readonly property bool compact: width > 0 && PayPageRules.compact(width)
    readonly property PaymentsStore payments: app ? app.payments : null
    property bool newPayment: false
    readonly property alias newSheet: newSheet

    title: "Payments"
    tabs: [["schedule", "Schedule"],
           ["payees", PayPageRules.payeesLabel(payments ? payments.payeeCount : 0)],
           ["transfer", "Transfer"],
           ["apis", "Services"]]
    tab: "schedule"

    function takeRequest() {
        if (!app || !visible) return
        const asked = PayPageRules.tabFor(app.model.tabRequest)
        if (asked.length === 0) return
        tab = asked
        app.model.takeTabRequest()
    }
    Component.onCompleted: takeRequest()
    onVisibleChanged: if (visible) takeRequest()

    Shortcut {
        sequence: "Ctrl+Shift+N"
        enabled: page.visible && !FocusFence.covered
        onActivated: page.newPayment = true
    }

    trailing: Component {
        BlackButton {
            objectName: "scheduleButton"
            text: "Schedule"
            symbol: "plus"
            onClicked: page.newPayment = true
        }
    }

    body: Component {
        Item {
            implicitHeight: shown.item ? shown.item.implicitHeight : 0
            Loader {
                id: shown
                width: parent.width
                sourceComponent: page.tab === "payees" ? payees : page.tab === "transfer" ? transfer
                               : page.tab === "apis" ? apis : schedule
            }
        }
    }
    Component {
        id: schedule
        PaySchedule {
            objectName: "paySchedule"
            app: page.app
            compact: page.compact
        }
    }
    Component {
        id: payees
        PayPayees {
            objectName: "payPayees"
            app: page.app
        }
    }
    Component {
        id: transfer
        Item {
            implicitHeight: form.implicitHeight
            PayTransfer {
                id: form
                objectName: "payTransfer"
                width: Math.min(560, parent.width)
                app: page.app
                compact: page.compact
            }
        }
    }
    Component {
        id: apis
        Column {
            objectName: "payApis"
            width: parent ? parent.width : 0
            PayApis { cat: "All" }
            Item { width: 1; height: 36 }
            PayExploreMore {
                app: page.app
                label: "services"
                items: PayServices.moreServices()
            }
        }
    }

    PayPopup {
        id: newSheet
        objectName: "newPaymentSheet"
        open: page.newPayment && page.visible
        onClosed: page.newPayment = false
        sheet: Component {
            PayScheduleSheet {
                app: page.app
                onDismiss: newSheet.close()
            }
        }
    }
}
