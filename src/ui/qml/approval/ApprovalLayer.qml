import QtQuick
import Brisel

// Presents the approval sheet over the window while the app model holds an approval. A click on
// the dimmed window or Escape dismisses it, unless the sheet is locked. The sheet is read from its
// file when first shown, so that the window never waits for it before.
Item {
    id: host
    // The app, whose model holds the approval.
    property AppRoot app: null
    readonly property Item sheet: loader.item
    visible: loader.active

    Loader {
        id: loader
        anchors.fill: parent
        active: host.app !== null && host.app.model.hasApproval
        onActiveChanged: make()
        Component.onCompleted: make()
        function make() {
            if (active && source.toString() === "")
                setSource("ApprovalCover.qml", { app: host.app })
        }
    }
    Binding { target: loader.item; property: "app"; value: host.app; when: loader.item !== null }
}
