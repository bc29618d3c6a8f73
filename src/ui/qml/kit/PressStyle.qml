import QtQuick
import QtQuick.Templates as T
import Brisel

// The one press look of the kit's buttons: the label (the contentItem) keeps its own look and the
// button shrinks about its centre while pressed, to `pressedScale` (0.94 unless a style asks for
// less), sprung back on release. Every kit button is one of these.
T.AbstractButton {
    id: control
    property real pressedScale: 0.94
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    scale: down ? pressedScale : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
}
