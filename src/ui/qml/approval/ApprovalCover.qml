import QtQuick
import Brisel

// The approval sheet over the dimmed window, as the approval layer makes it while the app model
// holds an approval. A click on the dimmed window dismisses it, unless the sheet is locked. The
// keyboard stays in it: Tab goes round its controls and nothing behind it takes a key.
FocusScope {
    id: cover
    objectName: "approvalCover"
    // The app, whose model holds the approval.
    property AppRoot app: null
    readonly property alias review: sheet.review
    FocusFence.active: true
    // Escape and Return are the sheet's also while no control of it has the keyboard (the one
    // that had it hid while the move runs).
    Keys.forwardTo: [sheet]

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.18)
        TapHandler { onTapped: sheet.review.close() }
    }
    ApprovalSheet {
        id: sheet
        objectName: "approvalSheet"
        anchors.centerIn: parent
        app: cover.app
        focus: true
        // Escape and Return are the sheet's from the moment it shows.
        Component.onCompleted: forceActiveFocus()
    }
}
