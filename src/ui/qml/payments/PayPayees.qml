import QtQuick
import Brisel

// The payees tab: the saved payees in the order they were first saved, or the empty state. A row
// opens the payee sheet; its menu schedules a payment to the payee, copies the address (no toast),
// edits, or deletes at once (the payments linked to it stay).
Column {
    id: tab
    property AppRoot app: null
    // The payee whose sheet is open, whether the sheet of a new payee is open, and the payee a new
    // payment is being scheduled for (ids).
    property string editing: ""
    property bool adding: false
    property string scheduling: ""
    readonly property alias editSheet: editSheet
    readonly property alias addSheet: addSheet
    readonly property alias scheduleSheet: scheduleSheet

    width: parent ? parent.width : implicitWidth

    EmptyState {
        objectName: "payeesEmpty"
        visible: !tab.app || tab.app.payments.payeeCount === 0
        symbol: "person.crop.circle.badge.plus"
        title: "No payees yet"
        text: "Save the people and businesses you pay, with their address or ENS name."
        BlackButton {
            objectName: "addFirstPayee"
            text: "Add payee"
            symbol: "plus"
            onClicked: tab.adding = true
        }
    }

    Column {
        objectName: "payeeList"
        visible: tab.app !== null && tab.app.payments.payeeCount > 0
        width: parent.width
        PaySectionTitle {
            title: "Saved"
            PressStyle {
                objectName: "addPayee"
                Accessible.name: "Add"
                contentItem: Row {
                    spacing: 4
                    Icon { name: "plus"; size: 13; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: "Add"
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.text
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: tab.adding = true
            }
        }
        Repeater {
            objectName: "payeeRows"
            model: tab.app ? tab.app.payments.payeeList : null
            delegate: PayPayeeRow {
                required property var model
                required property int index
                objectName: "payeeRow"
                first: index === 0
                name: model.name
                addr: model.addr
                holdText: model.holdText
                onOpened: tab.editing = model.payeeID
                onSchedule: tab.scheduling = model.payeeID
                onCopyAddress: Ui.copyText(model.addr)
                onRemove: tab.app.payments.removePayee(model.payeeID)
            }
        }
    }

    PayPopup {
        id: editSheet
        objectName: "editPayeeSheet"
        open: tab.editing.length > 0 && tab.visible
        onClosed: tab.editing = ""
        sheet: Component {
            PayeeSheet {
                app: tab.app
                payeeID: tab.editing
                onDismiss: editSheet.close()
            }
        }
    }
    PayPopup {
        id: addSheet
        objectName: "addPayeeSheet"
        open: tab.adding && tab.visible
        onClosed: tab.adding = false
        sheet: Component {
            PayeeSheet {
                app: tab.app
                onDismiss: addSheet.close()
            }
        }
    }
    PayPopup {
        id: scheduleSheet
        objectName: "payeePaymentSheet"
        open: tab.scheduling.length > 0 && tab.visible
        onClosed: tab.scheduling = ""
        sheet: Component {
            PayScheduleSheet {
                app: tab.app
                payeeID: tab.scheduling
                onDismiss: scheduleSheet.close()
            }
        }
    }
}
