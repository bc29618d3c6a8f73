import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A tooltip in the window's look: dark, rounded, small type, above the control it belongs to (its
// parent), after the pointer has rested there a moment.
ToolTip {
    id: tip
    objectName: "tip"
    delay: 600
    padding: 0
    contentItem: Text {
        leftPadding: 8
        rightPadding: 8
        topPadding: 5
        bottomPadding: 5
        text: tip.text
        font.pixelSize: 12
        color: "white"
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 7
        color: Theme.text
    }
}
