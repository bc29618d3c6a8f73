import QtQuick
import QtQuick.Templates as T
import Brisel

// The filled button of a card's main action: white label (after its symbol, when it has one) on the
// accent, at its compact size; it shrinks slightly while pressed and fades when disabled.
T.Button {
    id: control
    property string symbol
    font.pixelSize: 13
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.5
    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Icon {
                visible: control.symbol.length > 0
                name: control.symbol
                size: 13
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: 9
        color: Theme.accent
        opacity: control.down ? 0.85 : 1
    }
    FocusRing {}
}
