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
    // The compact window's layout: the funding-carry rows take their short form.
    property bool compact: false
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
    // Only a page on screen takes the request: a page built out of sight (the other layout's) leaves
    // it for the one that shows.
    function takeRequest() {
        if (!app || !visible) return
        const asked = app.earn.takeTabRequest()
        if (asked.length > 0) tab = asked
    }
    Component.onCompleted: takeRequest()
    onVisibleChanged: if (visible) takeRequest()

    body: Component {
        Item {
            implicitHeight: shown.item ? shown.item.implicitHeight : 0
            Loader {
                id: shown
                width: parent.width
                sourceComponent: page.tab === "positions" ? positions : page.tab === "explore" ? explore : savings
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
    Component {
        id: positions
        EarnPositions {
            objectName: "earnPositions"
            app: page.app
            host: approvals
        }
    }
    Component {
        id: explore
        EarnExplore {
            objectName: "earnExplore"
            app: page.app
            compact: page.compact
        }
    }

    Popup {
        id: sheet
        objectName: "earnSheet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 0
        visible: page.app !== null && page.app.earn.depositing && page.visible && page.Window.window !== null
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
