import QtQuick
import Brisel

// A vertical scroll view without the platform's scroll bars: a 3-point thumb in the top-trailing
// corner shows while the content scrolls, the pointer crosses the edge, or the view has just
// appeared, and fades out shortly after (1.6 s with the pointer over the view, 0.8 s otherwise).
Item {
    id: root
    default property alias content: holder.data
    property alias flickable: flick
    property bool shown: false
    readonly property bool hover: hoverHandler.hovered
    readonly property var thumb: Ui.scrollThumb(flick.contentY, flick.contentHeight, flick.height)

    function flash() {
        if (!thumb.scrollable)
            return
        shown = true
        hide.interval = hover ? 1600 : 800
        hide.restart()
    }

    clip: true

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(holder.implicitHeight, 1)
        boundsBehavior: Flickable.DragOverBounds
        onContentYChanged: root.flash()
        Item {
            id: holder
            width: flick.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }

    HoverHandler {
        id: hoverHandler
        onHoveredChanged: root.flash()
    }

    Timer { id: hide; onTriggered: root.shown = false }
    Timer { interval: 350; running: true; onTriggered: root.flash() }

    Rectangle {
        visible: root.thumb.scrollable
        width: 3
        height: root.thumb.length
        radius: 1.5
        x: root.width - 3 - width
        y: root.thumb.top
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, root.hover ? 0.32 : 0.22)
        opacity: root.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        Behavior on y { NumberAnimation { duration: 50 } }
        Accessible.ignored: true
    }
}
