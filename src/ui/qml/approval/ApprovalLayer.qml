import QtQuick
import Brisel

// Presents the approval sheet over the window while the app model holds an approval. A click on
// the dimmed window or Escape dismisses it, unless the sheet is locked.
Item {
    id: host
    // The app, whose model holds the approval.
    property AppRoot app: null
    readonly property Item sheet: loader.item
    visible: loader.active

    Loader {
        id: loader
        anchors.fill: parent
        active: host.app !== null && host.app.model.hasApproval
        sourceComponent: Item {
            readonly property alias review: sheet.review
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.18)
                TapHandler { onTapped: sheet.review.close() }
            }
            ApprovalSheet {
                id: sheet
                objectName: "approvalSheet"
                anchors.centerIn: parent
                app: host.app
                focus: true
                // Escape and Return are the sheet's from the moment it shows.
                Component.onCompleted: forceActiveFocus()
            }
        }
    }
}
