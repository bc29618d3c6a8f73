import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The small red button of a destructive wallet action, 32 high and 12 points wider than its label on
// each side: an optional symbol and the label in red on red at 6 % (12 % while pressed) with a red
// hairline at 35 %. Disabled, it looks the same.
Button {
    id: control
    property string symbol
    implicitWidth: label.implicitWidth + 24
    implicitHeight: 32
    padding: 0
    font.pointSize: Theme.pt(13)
    font.weight: Font.Medium
    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 5
            Icon { visible: control.symbol.length > 0; name: control.symbol; size: 12; color: Theme.red; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: Theme.red
            }
        }
    }
    background: Rectangle {
        objectName: "dangerFill"
        radius: 9
        color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, control.down ? 0.12 : 0.06)
        border.width: 1
        border.color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.35)
    }
    FocusRing {}
}
