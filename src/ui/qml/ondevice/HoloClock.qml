import QtQuick
import Brisel

// The time every holo view draws from: the shared holo clock's seconds while this view is on screen
// and motion is not reduced, 0 when it is. A view out of sight stops counting as a viewer, so the clock stops when no
// holo view is shown and a hidden card costs nothing. It also rests, holding its last time, while
// its window is inactive or no one has touched it for a while: a window left alone draws nothing.
LoopGate {
    id: clock
    readonly property real t: live || Holo.reduceMotion ? Holo.time : frozen
    property real frozen: 0
    property bool counted: false

    function sync() {
        if (live === counted) return
        counted = live
        if (live) Holo.addViewer()
        else { frozen = Holo.time; Holo.removeViewer() }
    }
    onLiveChanged: sync()
    Component.onCompleted: sync()
    Component.onDestruction: if (counted) Holo.removeViewer()
}
