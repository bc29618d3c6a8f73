import QtQuick
import Brisel

// The result banner above the positions: it grows in from 97 % at its top edge with a fade, and
// leaves the same way still showing the result it had, then takes no space. finish(id) comes from
// the banner when its time is up.
Item {
    id: banner
    // {id, title, note}, empty for none.
    property var done: ({})
    property bool reduceMotion: false
    // The result on show, kept while the banner leaves.
    property var kept: ({})
    readonly property bool showing: (done.id || "") !== ""
    signal finish(string id)

    onDoneChanged: if ((done.id || "") !== "") kept = done
    implicitHeight: showing ? view.implicitHeight + 8 : 0
    height: implicitHeight
    visible: opacity > 0
    opacity: showing ? 1 : 0
    clip: !showing
    Behavior on implicitHeight { enabled: !banner.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) } }
    Behavior on opacity { enabled: !banner.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) } }
    transform: Scale {
        origin.x: banner.width / 2
        origin.y: 0
        xScale: banner.showing ? 1 : 0.97
        yScale: xScale
        Behavior on xScale { enabled: !banner.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) } }
    }

    PerpDoneView {
        id: view
        objectName: "positionsDone"
        visible: (banner.kept.id || "") !== ""
        width: banner.width
        done: banner.kept
        reduceMotion: banner.reduceMotion
        onFinish: (id) => banner.finish(id)
    }
}
