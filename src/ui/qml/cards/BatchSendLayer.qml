import QtQuick
import Brisel

// Presents the batch send review over the window while the batch store names a plan to review. A
// click on the dimmed window, Escape, the close button or "Done" closes it; a run goes on.
Item {
    id: host
    // The app, whose batch store names the plan.
    property AppRoot app: null
    readonly property Item sheet: loader.item ? loader.item.sheet : null
    visible: loader.active

    Loader {
        id: loader
        anchors.fill: parent
        active: host.app !== null && host.app.batches.reviewing.length > 0
        sourceComponent: Item {
            readonly property alias sheet: sheet
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.18)
                TapHandler { onTapped: host.app.batches.closeReview() }
            }
            BatchSendSheet {
                id: sheet
                anchors.centerIn: parent
                app: host.app
                planId: host.app.batches.reviewing
                focus: true
                Keys.onEscapePressed: host.app.batches.closeReview()
                onDismiss: host.app.batches.closeReview()
            }
        }
    }
}
