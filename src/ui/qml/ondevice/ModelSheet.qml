import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Brisel

// Where the user chooses, downloads, pauses, resumes, retries and deletes the on-device models: one
// row per supported catalog model with its ring (also the main button), name, "In use" badge,
// description, size line and the control its state calls for. As a sheet (`embedded` false) it has a
// title row with a close button, 24 points of inset and the sheet paper, 460 points wide, and counts
// itself among the open sheets while it shows; embedded (the settings page) it is the list alone.
// Its close button raises `dismiss` (it has no key of its own); whoever presents the sheet closes
// it. Closing it stops nothing: downloads belong to the store.
FocusScope {
    id: sheet
    // The app: its model store lists the models; its toast center counts the sheet while it shows.
    property AppRoot app: null
    readonly property ModelStoreModel models: app ? app.model.models : null
    readonly property ToastCenter toasts: app ? app.toasts : null
    property bool embedded: false
    signal dismiss()

    readonly property bool counted: !embedded && toasts !== null && visible
    property bool countedNow: false
    function recount() {
        if (counted === countedNow || toasts === null) return
        countedNow = counted
        if (counted) toasts.sheetOpened()
        else toasts.sheetClosed()
    }
    onCountedChanged: recount()
    // A row's control, carried out by the store.
    function act(action, modelId) {
        if (!models) return
        if (action === "ring") models.ringTapped(modelId)
        else if (action === "pause") models.pause(modelId)
        else if (action === "retry") models.retry(modelId)
        else if (action === "start") models.start(modelId)
        else if (action === "use") models.use(modelId)
        else if (action === "remove") models.remove(modelId)
    }
    Component.onCompleted: recount()
    Component.onDestruction: if (countedNow && toasts !== null) toasts.sheetClosed()

    width: embedded ? implicitWidth : 460
    implicitWidth: embedded ? 460 : 460
    implicitHeight: embedded ? listCard.implicitHeight : column.implicitHeight + 48
    focus: true

    SheetPaper {
        anchors.fill: parent
        visible: !sheet.embedded
    }
    ColumnLayout {
        id: column
        x: sheet.embedded ? 0 : 24
        y: sheet.embedded ? 0 : 24
        width: sheet.width - 2 * x
        spacing: 18

        RowLayout {
            visible: !sheet.embedded
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 3
                Text {
                    text: "Models"
                    font.pixelSize: 19
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: "Brisel runs on this device. Nothing you type leaves it."
                    font.pixelSize: 13
                    color: Theme.muted
                    wrapMode: Text.Wrap
                }
            }
            AbstractButton {
                objectName: "modelSheetClose"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                focusPolicy: Qt.TabFocus
                FocusRing {}
                Accessible.name: "Close"
                background: Rectangle { radius: 13; color: Theme.hover }
                contentItem: Icon { name: "xmark"; size: 12; color: Theme.muted }
                onClicked: sheet.dismiss()
            }
        }

        Rectangle {
            id: listCard
            objectName: "modelList"
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight
            radius: 14
            color: Theme.bg
            border.width: 1
            border.color: Theme.border

            Column {
                id: rows
                width: parent.width
                Repeater {
                    model: sheet.models
                    delegate: ModelSheetRow {
                        width: rows.width
                        onAsked: (action) => sheet.act(action, modelId)
                    }
                }
            }
        }
    }
    ToastHost {
        visible: !sheet.embedded
        app: sheet.app
        place: ToastHost.Sheet
        bottomInset: 22
    }
}
