import QtQuick
import Brisel

// One pool row of the Earn lists over the scene's feed: `poolID`, closed or open (`open`).
Rectangle {
    id: scene
    property AppRoot app: null
    property string poolID
    property bool open: false
    color: Theme.bg
    // The feed's cached pools, as a tab's first poll takes them.
    Component.onCompleted: if (app) app.yields.refresh(false)

    EarnPoolRow {
        id: row
        x: 24
        y: 16
        width: scene.width - 48
        app: scene.app
        poolID: scene.poolID
        Component.onCompleted: row.state.open = scene.open
    }
}
