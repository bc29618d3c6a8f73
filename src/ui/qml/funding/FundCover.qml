import QtQuick
import Brisel

// "Add funds" over the dimmed window, as the window makes it while the app names a funding goal.
// A click on the dimmed window closes it. The keyboard stays in it.
FocusScope {
    id: cover
    // The app, whose funding names the goal.
    property AppRoot app: null
    FocusFence.active: true
    Keys.forwardTo: [sheet]

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.18)
        TapHandler { onTapped: cover.app.funding.close() }
    }
    FundSheet {
        id: sheet
        anchors.centerIn: parent
        app: cover.app
        focus: true
        // Escape and Return are the sheet's from the moment it shows.
        Component.onCompleted: forceActiveFocus()
    }
}
