import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The welcome's round continue button: a dark glossy disc with a white arrow, a flat grey disc while
// disabled.
AbstractButton {
    id: button
    implicitWidth: 48
    implicitHeight: 48
    focusPolicy: Qt.TabFocus
    scale: down ? 0.94 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Easing.OutCubic } }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: "arrow.right"
            size: 16
            font.weight: Font.DemiBold
            color: button.enabled ? "white" : Theme.disabledText
            Behavior on color { ColorAnimation { duration: Motion.duration(0.2) } }
        }
    }
    background: Item {
        Rectangle {
            // The disc's shadow.
            visible: button.enabled
            x: 0
            y: 3
            width: parent.width
            height: parent.height
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.12)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.disabledFill
            opacity: button.enabled ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.2) } }
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            opacity: button.enabled ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.2) } }
            gradient: Gradient {
                GradientStop { position: 0; color: "#3A3A3A" }
                GradientStop { position: 1; color: "#0A0A0A" }
            }
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.6)
            Rectangle {
                // The highlight: white at the top fading out by the middle.
                anchors.fill: parent
                anchors.margins: 2
                radius: width / 2
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.28) }
                    GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0) }
                }
            }
        }
    }
    FocusRing {}
}
