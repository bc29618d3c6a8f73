import QtQuick
import Brisel

// A catalogue row's action that is not available yet: a disabled outline button whose tooltip says
// so, and the caption "Coming soon" under it.
Column {
    id: soon
    property string label
    readonly property string tip: "Coming soon"
    spacing: 3
    Item {
        anchors.right: parent.right
        width: button.implicitWidth
        height: button.implicitHeight
        OutlineButton {
            id: button
            objectName: "soonButton"
            anchors.fill: parent
            text: soon.label
            enabled: false
            opacity: 0.55  // the outline style has no disabled look of its own
            onClicked: {}
        }
        // A disabled button takes no hover, so the tooltip listens beside it.
        HoverHandler { id: hover }
        Tip {
            visible: hover.hovered
            text: soon.tip
        }
    }
    Text {
        anchors.right: parent.right
        text: "Coming soon"
        font.pointSize: Theme.pt(11)
        color: Theme.hint
    }
}
