import QtQuick
import Brisel

// The time every holo view draws from: the shared holo clock's seconds while this view is on screen
// and motion is not reduced, 0 when it is. A view out of sight detaches, so the clock stops when no
// holo view is shown and a hidden card costs nothing.
Item {
    id: clock
    readonly property bool live: visible && Window.window !== null && Window.window.visible && !Holo.reduceMotion
    readonly property real t: live || Holo.reduceMotion ? Holo.time : frozen
    property real frozen: 0
    property bool attached: false

    function sync() {
        if (live === attached) return
        attached = live
        if (live) Holo.attach()
        else { frozen = Holo.time; Holo.detach() }
    }
    onLiveChanged: sync()
    Component.onCompleted: sync()
    Component.onDestruction: if (attached) Holo.detach()
}
