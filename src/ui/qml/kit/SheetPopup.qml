import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// A sheet over the window, dimmed behind, centred when it opens. From then on its top stays where it
// is while the sheet grows or shrinks, so a note line coming or going moves nothing under the
// pointer; only a sheet that would run past the window's foot moves up. A presenter that puts
// another sheet in it centres that one afresh with `place()`.
Popup {
    id: popup
    readonly property real margin: 12
    // The top chosen when the sheet opened; -1 while closed.
    property real top: -1

    function place() {
        top = parent ? Math.max(margin, Math.round((parent.height - height) / 2)) : -1
    }

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    // Set rather than bound: placing the popup can resize it, and a bound y would then loop.
    function reposition() {
        if (!parent) { y = 0; return }
        y = top < 0 ? Math.max(margin, Math.round((parent.height - height) / 2))
                    : Math.max(margin, Math.min(top, parent.height - height - margin))
    }
    readonly property Connections overlayWatch: Connections {
        target: popup.parent
        function onHeightChanged() { popup.reposition() }
    }
    onHeightChanged: reposition()
    onTopChanged: reposition()
    onParentChanged: reposition()
    onAboutToShow: reposition()
    Component.onCompleted: reposition()
    modal: true
    padding: 0
    onOpened: place()
    onClosed: top = -1
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
    background: Item {}
}
