import QtQuick
import Brisel

// The Payments page on one tab (`tab`), at the scene's width: wide from 640, compact below.
Rectangle {
    id: scene
    property AppRoot app: null
    property string tab: "schedule"
    color: Theme.bg
    PaymentsPage {
        anchors.fill: parent
        app: scene.app
        tab: scene.tab
    }
}
