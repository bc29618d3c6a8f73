import QtQuick
import Brisel

// Tracks whether the pointer is over its content (or, filling a control, over the control) and hands
// that to it as `hovering` (the content reads it from this item's id). Starts false each time it is
// shown. The trade buttons' looks follow it.
Item {
    id: hover
    readonly property bool hovering: handler.hovered
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
    HoverHandler { id: handler }
}
