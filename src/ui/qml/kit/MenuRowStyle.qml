import QtQuick
import QtQuick.Templates as T
import Brisel

// A row of a pop-up list or menu: no chrome, a hover-coloured rounded fill under the pointer and
// while pressed; it keeps its size when pressed. The label is the button's contentItem.
T.Button {
    id: control
    padding: 0
    hoverEnabled: true
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    scale: face.contentScale
    background: HoverBackground {
        id: face
        pressed: control.down
        radius: 9
        shrinks: false
    }
    FocusRing {}
}
