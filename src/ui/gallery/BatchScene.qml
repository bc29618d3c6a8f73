import QtQuick
import Brisel

// A batch send over the gallery's app root: its card in the thread's column ("card") or its review
// sheet ("sheet"), for the plan `planId` that the scene's C++ put into the batch store.
Rectangle {
    id: scene
    property AppRoot app: null
    property string view: "card"
    property string planId
    color: view === "card" ? Theme.bg : "#E6E6E4"

    Loader {
        x: 20
        y: 20
        width: scene.width - 40
        active: scene.view === "card" && scene.planId.length > 0
        sourceComponent: BatchSendCard { app: scene.app; planId: scene.planId }
    }
    Loader {
        x: 20
        y: 20
        active: scene.view === "sheet" && scene.planId.length > 0
        sourceComponent: BatchSendSheet { app: scene.app; planId: scene.planId }
    }
}
