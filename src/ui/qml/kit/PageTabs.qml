import QtQuick
import Brisel

// The tabs of a page, as ordered pairs [value, label]. Shows the first layout that fits: the row
// with 22-point gaps, the row with 16-point gaps, or a scrolling row with 16-point gaps that keeps
// the selected tab centred.
Item {
    id: root
    property var tabs: []
    property var selection
    // 0, 1 or 2: which of the three layouts shows.
    readonly property int layout: wide.implicitWidth <= width ? 0 : (narrow.implicitWidth <= width ? 1 : 2)

    implicitWidth: wide.implicitWidth
    implicitHeight: wide.implicitHeight

    function choose(value) { selection = value }

    // The shown row's tab at `index`, for tests that click it.
    function tabItem(index) {
        return layout === 0 ? wide.itemFor(index) : layout === 1 ? narrow.itemFor(index) : scrolled.itemFor(index)
    }

    TabRow {
        id: wide
        visible: root.layout === 0
        tabs: root.tabs
        selection: root.selection
        spacing: 22
        onChosen: (value) => root.choose(value)
    }
    TabRow {
        id: narrow
        visible: root.layout === 1
        tabs: root.tabs
        selection: root.selection
        spacing: 16
        onChosen: (value) => root.choose(value)
    }
    Flickable {
        id: scroller
        visible: root.layout === 2
        width: root.width
        height: root.implicitHeight
        contentWidth: scrolled.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        TabRow {
            id: scrolled
            tabs: root.tabs
            selection: root.selection
            spacing: 16
            onChosen: (value) => root.choose(value)
        }
        function centre(animated) {
            const item = scrolled.itemFor(scrolled.selectedIndex)
            if (!item || contentWidth <= width) return
            const target = Math.max(0, Math.min(contentWidth - width, item.x + item.width / 2 - width / 2))
            if (animated) { slide.to = target; slide.restart() } else contentX = target
        }
        NumberAnimation { id: slide; target: scroller; property: "contentX"; duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) }
        onVisibleChanged: if (visible) centre(false)
        onWidthChanged: if (visible) centre(false)
    }
    onSelectionChanged: if (scroller.visible) scroller.centre(true)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.border
        z: 1
    }
}
