import QtQuick
import Brisel

// The status sheet of one tracked swap over the dimmed window, as the window makes it while the
// intents tracker has that swap in focus. A click on the dimmed window closes it. The keyboard
// stays in it.
FocusScope {
    id: cover
    FocusFence.active: true
    Keys.forwardTo: [sheet]
    // The app, whose intents tracker holds the swap.
    property AppRoot app: null
    // The swap's deposit address.
    property string depositAddress

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.18)
        TapHandler { onTapped: cover.app.intents.focus = "" }
    }
    IntentsStatusSheet {
        id: sheet
        anchors.centerIn: parent
        app: cover.app
        depositAddress: cover.depositAddress
        focus: true
        Component.onCompleted: forceActiveFocus()
    }
}
