import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The confirming button of a question whose answer removes something: white text on red.
Button {
    id: button
    font.pixelSize: 13
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    contentItem: Text { text: button.text; font: button.font; color: "white"; horizontalAlignment: Text.AlignHCenter }
    background: Rectangle { radius: 9; color: Theme.red; opacity: button.down ? 0.85 : 1 }
    FocusRing {}
}
