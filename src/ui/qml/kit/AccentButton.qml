import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The filled button of a prominent action: white label on the accent, dimmed while pressed.
Button {
    id: control
    font.pixelSize: 13
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    contentItem: Text {
        text: control.text
        font: control.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 9
        color: Theme.accent
        opacity: control.down ? 0.85 : 1
    }
    FocusRing {}
}
