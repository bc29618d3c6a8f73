import QtQuick
import Brisel

// The settings page on one tab (`tab`).
Rectangle {
    property AppRoot app: null
    property string tab: "profile"
    color: Theme.bg
    SettingsPage {
        anchors.fill: parent
        app: parent.app
        tab: parent.tab
    }
}
