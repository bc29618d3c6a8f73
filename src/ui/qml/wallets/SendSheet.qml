import QtQuick
import Brisel

// The send sheet: the send form, or the "Save an address" form in its place. Its state fills itself
// from the page's request when the sheet opens, and its review goes to the page's approval host.
FocusScope {
    id: sheet
    objectName: "sendSheet"
    property AppRoot app: null
    property WalletsPageModel pageState: null
    property ApprovalHost host: null
    readonly property alias state: send
    signal dismiss()

    implicitWidth: 460
    implicitHeight: shown.item ? shown.item.implicitHeight : 0
    focus: true

    SendSheetState {
        id: send
        objectName: "sendState"
        wallets: sheet.app ? sheet.app.wallets : null
        host: sheet.host
        toasts: sheet.app ? sheet.app.toasts : null
    }
    Component.onCompleted: send.startFrom(sheet.pageState)

    Loader {
        id: shown
        width: parent.width
        focus: true
        sourceComponent: send.adding ? addForm : sendForm
    }
    Component {
        id: sendForm
        SendForm {
            state: send
            app: sheet.app
            onDismiss: sheet.dismiss()
        }
    }
    Component {
        id: addForm
        SaveAddressForm {
            state: send
            app: sheet.app
            onDismiss: sheet.dismiss()
        }
    }
}
