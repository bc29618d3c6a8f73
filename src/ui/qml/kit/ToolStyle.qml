import QtQuick
import QtQuick.Templates as T
import Brisel

// The small icon buttons of the composer's tool row (and the sidebar's wallet button): no chrome,
// a hover-coloured rounded square under the pointer, shrinking to 94 % while pressed. The label is
// the button's contentItem.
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
        radius: 8
        shrinks: true
    }
    FocusRing {}
}
