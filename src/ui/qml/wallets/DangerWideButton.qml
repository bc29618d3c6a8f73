import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The full-width red button of a destructive wallet action, 42 high: the label in red on red at
// 6 % (12 % while pressed) with a red hairline at 35 % inside its edge. Disabled, it looks the same.
Button {
    id: control
    implicitWidth: 200
    implicitHeight: 42
    padding: 0
    font.pointSize: Theme.pt(14)
    font.weight: Font.Medium
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.red
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        objectName: "dangerFill"
        radius: 11
        color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, control.down ? 0.12 : 0.06)
        border.width: 1
        border.color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.35)
    }
    FocusRing {}
}
