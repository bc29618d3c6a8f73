import QtQuick
import QtQuick.Templates as T
import Brisel

// The dark primary button of actions, cards and pages: white label on near-black, dimmed and shrunk
// a little while pressed; inside a disabled container it takes the disabled fill and label colour.
// An optional symbol is drawn before the title.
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
    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    readonly property color labelColor: enabled ? "white" : Theme.disabledText

    contentItem: Row {
        spacing: 6
        Icon {
            visible: control.symbol.length > 0
            name: control.symbol
            size: control.font.pixelSize + 1
            color: control.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            font: control.font
            color: control.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: 9
        color: control.enabled ? Theme.text : Theme.disabledFill
        opacity: control.enabled && control.down ? 0.8 : 1
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
    }
    FocusRing {}
}
