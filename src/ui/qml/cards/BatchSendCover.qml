import QtQuick
import Brisel

// The batch send review over the dimmed window, as the batch send layer makes it while the batch
// store names a plan. A click on the dimmed window, Escape, the close button or "Done" closes it.
// The keyboard stays in it.
FocusScope {
    id: cover
    // The app, whose batch store names the plan.
    property AppRoot app: null
    readonly property alias sheet: sheet
    FocusFence.active: true
    Keys.forwardTo: [sheet]

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.18)
        TapHandler { onTapped: cover.app.batches.closeReview() }
    }
    BatchSendSheet {
        id: sheet
        anchors.centerIn: parent
        app: cover.app
        planId: cover.app ? cover.app.batches.reviewing : ""
        focus: true
        Keys.onEscapePressed: cover.app.batches.closeReview()
        onDismiss: cover.app.batches.closeReview()
    }
}
