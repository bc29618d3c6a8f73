import QtQuick
import Brisel

// The hero call to action: a capsule of soft violet and pink light on a deep violet ground, crossed
// every few seconds by a slanted band of light, with a thin bright rim and a violet glow below; the
// label one line of white 14-point semibold text (with an optional leading symbol), 18 points of
// space at each side, 40 points high. Pressed it shrinks to 96 % and its glow dims; disabled it is
// a flat grey capsule with muted text. With `full` it takes the width it is given (set its width),
// else it hugs its label.
PressStyle {
    id: pill
    property bool full: false
    property string symbol: ""
    pressedScale: 0.96
    leftPadding: 18
    rightPadding: 18
    implicitHeight: 40
    height: 40

    contentItem: Item {
        id: labelBox
        // From the parts' own sizes, so that a narrow pill cuts its title rather than its width.
        implicitWidth: (mark.visible ? mark.implicitWidth + label.spacing : 0) + title.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Icon {
                id: mark
                visible: pill.symbol.length > 0
                name: pill.symbol || "plus"
                size: 13
                font.weight: Font.DemiBold
                color: title.color
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: title
                objectName: "pillTitle"
                text: pill.text
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.DemiBold
                color: pill.enabled ? "white" : Theme.disabledText
                maximumLineCount: 1
                elide: Text.ElideRight
                width: Math.min(implicitWidth, labelBox.width - (mark.visible ? mark.implicitWidth + label.spacing : 0))
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Item {
        implicitHeight: 40
        // The glow: the capsule in the deep violet, 5 points down, softened by wider, fainter copies.
        Item {
            objectName: "pillGlow"
            anchors.fill: parent
            visible: pill.enabled
            opacity: pill.down ? 0.15 : 0.32
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
            Repeater {
                model: 5
                Rectangle {
                    required property int index
                    readonly property real spread: 2 * (index + 1)
                    x: -spread
                    y: 5 - spread
                    width: parent.width + 2 * spread
                    height: parent.height + 2 * spread
                    radius: height / 2
                    color: Qt.rgba(78 / 255, 31 / 255, 150 / 255, 1)  // the deep violet of the gradient's middle
                    opacity: 0.34 - index * 0.06
                }
            }
        }
        MeshBlobs {
            objectName: "pillBlobs"
            anchors.fill: parent
            visible: pill.enabled
            radius: height / 2
        }
        // A new sheen, from the left, each time the pill turns live.
        Loader {
            anchors.fill: parent
            active: pill.enabled
            sourceComponent: PillSheen {
                id: sheen
                objectName: "pillSheen"
                readonly property bool moving: gate.live
                LoopGate { id: gate }
                offset: -1
                onMovingChanged: if (!moving) offset = -1
                SequentialAnimation on offset {
                    running: sheen.moving
                    loops: Animation.Infinite
                    PauseAnimation { duration: 2400 }
                    NumberAnimation { from: -1; to: 1; duration: 1600; easing.type: Easing.InOutQuad }
                    PropertyAction { value: -1 }
                }
            }
        }
        PillRim {
            anchors.fill: parent
            visible: pill.enabled
        }
        Rectangle {
            objectName: "pillDisabled"
            anchors.fill: parent
            visible: !pill.enabled
            radius: height / 2
            color: Theme.disabledFill
            border.width: 1
            border.color: Theme.border
        }
    }
}
