import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The Earn page: Savings, Your deposits and Explore; the deposit sheet of the pool the page's state
// holds (every Deposit button and the assistant's deposit links only set it); and the approval host
// every view inside asks through. A tab request waiting in the app model is taken as the page shows.
Page {
    id: page
    property AppRoot app: null
    readonly property string route: "earn"
    readonly property alias approvals: approvals

    title: "Earn"
    tabs: [["save", "Savings"], ["positions", "Your deposits"], ["explore", "Explore"]]
    tab: "save"

    ApprovalHost {
        id: approvals
        model: page.app ? page.app.model : null
        sheetOpen: page.app ? page.app.earn.depositing : false
        onCloseSheets: if (page.app) page.app.earn.closeDeposit()
    }
    Component.onCompleted: {
        if (!app) return
        const asked = app.earn.takeTabRequest()
        if (asked.length > 0) tab = asked
    }

    body: Component {
        Item {
            implicitHeight: shown.item ? shown.item.implicitHeight : 0
            Loader {
                id: shown
                width: parent.width
                sourceComponent: page.tab === "positions" || page.tab === "explore" ? later : savings
            }
        }
    }
    Component {
        id: savings
        EarnSavings {
            objectName: "earnSavings"
            app: page.app
        }
    }
    // Your deposits and Explore come with their own views; until then their tabs stay empty.
    Component {
        id: later
        Item { objectName: "earnLaterTab"; implicitHeight: 0 }
    }

    Popup {
        id: sheet
        objectName: "earnSheet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 0
        visible: page.app !== null && page.app.earn.depositing && page.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: if (page.app) page.app.earn.closeDeposit()
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: Loader {
            objectName: "earnSheetContent"
            // Another pool builds the sheet anew; the same pool keeps it.
            property string identity: page.app ? page.app.earn.depositID : ""
            onIdentityChanged: { active = false; active = identity.length > 0 }
            active: identity.length > 0
            focus: true
            sourceComponent: EarnDepositSheet {
                app: page.app
                host: approvals
                onDismiss: if (page.app) page.app.earn.closeDeposit()
            }
        }
    }
}
