import QtQuick
import Brisel

// A list that scrolls with the page around it rather than on its own: only the rows within reach of
// the page's visible part are made, and they are reused as the page moves, so a long list costs what
// shows, however many rows it has. The page is `viewport`, else the nearest Flickable among the
// parents; without one every row is made. The list is as tall as all its rows.
Item {
    id: list
    property alias model: view.model
    property alias delegate: view.delegate
    property alias spacing: view.spacing
    property alias add: view.add
    property alias move: view.move
    property alias displaced: view.displaced
    readonly property alias count: view.count
    property Flickable viewport: null
    // Rows kept made beyond each edge of the visible part, so that a flick finds them ready.
    readonly property real reach: viewport ? Math.max(200, viewport.height / 2) : 0
    // The top of the page's visible part in the list's own coordinates. The leading terms are only
    // what it follows: the page's scroll and size, and the list's place in it (not the list's own
    // height, which moves nothing above it). Followed once the list is placed: while the page is
    // being made, reading its height would work out the list's height from the rows, whose window
    // follows this, and so come back here.
    readonly property real visibleTop: viewport && placed
                                       ? (viewport.contentY, viewport.contentHeight, viewport.height, list.y,
                                          list.mapFromItem(viewport.contentItem, 0, viewport.contentY).y) : 0

    // Set once the list knows its page: the rows wait for it, so that none is made for nothing.
    property bool placed: false

    implicitHeight: view.contentHeight
    Component.onCompleted: { if (!viewport) viewport = nearestFlickable(); placed = true }
    function nearestFlickable() {
        for (let p = list.parent; p; p = p.parent) if (p instanceof Flickable) return p
        return null
    }

    ListView {
        id: view
        width: list.width
        // The window sits over the visible part of the list and shows the rows under it: its
        // content moves with it, so each row stays where it belongs in the list.
        y: list.viewport ? Math.max(0, Math.min(list.height - height, list.visibleTop - list.reach)) : 0
        height: !list.placed ? 0 : list.viewport ? Math.min(list.height, list.viewport.height + 2 * list.reach) : list.height
        contentY: originY + y
        interactive: false
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
    }
}
