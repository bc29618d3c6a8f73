import QtQuick
import Brisel

// The VESK Intents views over the gallery's app root: the progress timeline of the scene's `steps`
// and `note` (`part` "timeline"), or the status sheet of the swap at `address` ("sheet").
Rectangle {
    id: scene
    property AppRoot app: null
    property string part: "timeline"
    property var steps: []
    property var note: ({})
    property string address: ""
    color: Theme.subtle

    Loader {
        x: 20
        y: 20
        width: 420
        active: scene.part === "timeline"
        sourceComponent: IntentsProgress { objectName: "intentsProgress"; width: 420; steps: scene.steps; note: scene.note }
    }
    Loader {
        x: 20
        y: 20
        active: scene.part === "sheet"
        sourceComponent: IntentsStatusSheet { app: scene.app; depositAddress: scene.address }
    }
}
