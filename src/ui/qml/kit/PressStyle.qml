import QtQuick
import QtQuick.Templates as T
import Brisel

// The one press look of the kit's buttons: the label (the contentItem) keeps its own look and the
// button shrinks about its centre while pressed, to `pressedScale` (0.94 unless a style asks for
// less), sprung back on release. Every kit button is one of these. A button with a context menu
// names it in `contextMenu`, or gives the component it is made from in `contextMenuSource` (made the
// first time it opens, so a long list builds no menus up front): a right click then opens the menu
// and does nothing else.
T.AbstractButton {
    id: control
    property real pressedScale: 0.94
    property alias contextMenu: contextArea.menu
    property alias contextMenuSource: contextArea.menuSource
    padding: 0
    hoverEnabled: true
    // Tab reaches it; a click leaves the keyboard where it was.
    focusPolicy: Qt.TabFocus
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    scale: down ? pressedScale : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    // A right press is taken here, above the button, so the button never sees it and never clicks;
    // left presses pass through to the button.
    ContextMenuArea {
        id: contextArea
        objectName: "contextMenuArea"
    }
    // Opens the context menu where the pointer is, making it first when it comes from a component.
    function openContextMenu() { contextArea.openMenu() }
    FocusRing {}
}
