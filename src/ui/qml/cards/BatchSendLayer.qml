import QtQuick
import Brisel

// Presents the batch send review over the window while the batch store names a plan to review. A
// click on the dimmed window, Escape, the close button or "Done" closes it; a run goes on. The
// review is read from its file when first shown, so that the window never waits for it before.
Item {
    id: host
    // The app, whose batch store names the plan.
    property AppRoot app: null
    readonly property Item sheet: loader.item ? loader.item.sheet : null
    visible: loader.active

    Loader {
        id: loader
        anchors.fill: parent
        active: host.app !== null && host.app.batches.reviewing.length > 0
        onActiveChanged: make()
        Component.onCompleted: make()
        function make() {
            if (active && source.toString() === "")
                setSource("BatchSendCover.qml", { app: host.app })
        }
    }
    Binding { target: loader.item; property: "app"; value: host.app; when: loader.item !== null }
}
