import QtQuick
import QtQuick.Layouts
import Brisel

// The calendar item sheet: the details of a desktop event or a payment, with "Ask Brisel" (and
// "Open Payments" for a payment), or the editor of one of the app's own items. `item` holds the
// item's values; every action closes the sheet (`dismiss`).
Item {
    id: sheet
    property AppRoot app: null
    property var item: ({})
    readonly property alias sheetState: sheetState
    signal dismiss()

    implicitWidth: 440
    implicitHeight: face.implicitHeight
    width: 440
    height: implicitHeight

    CalItemSheetState {
        id: sheetState
        store: sheet.app ? sheet.app.calendar : null
        model: sheet.app ? sheet.app.model : null
        toasts: sheet.app ? sheet.app.toasts : null
        item: sheet.item
        onClosed: sheet.dismiss()
    }

    Loader {
        id: face
        width: parent.width
        focus: true
        sourceComponent: sheetState.details ? details : editor
    }
    Component {
        id: details
        PaySheet {
            objectName: "detailsFace"
            width: 440
            app: sheet.app
            title: sheetState.t
            onDismiss: sheet.dismiss()
            PayLines { objectName: "detailLines"; width: parent.width; lines: sheetState.detailLines }
            Text {
                objectName: "detailNote"
                width: parent.width
                text: sheetState.detailNote
                wrapMode: Text.Wrap
                font.pointSize: Theme.pt(12)
                color: Theme.faint
            }
            foot: [
                PayWideButton {
                    objectName: "openPaymentsButton"
                    visible: sheetState.isPayment
                    Layout.fillWidth: true
                    kind: "plain"
                    text: "Open Payments"
                    onClicked: sheetState.openPayments()
                },
                PayWideButton {
                    objectName: "askButton"
                    Layout.fillWidth: true
                    kind: "accent"
                    text: "Ask Brisel"
                    onClicked: sheetState.ask()
                }
            ]
        }
    }
    Component {
        id: editor
        CalItemEditor {
            app: sheet.app
            sheetState: sheet.sheetState
            onDismiss: sheet.dismiss()
        }
    }
}
