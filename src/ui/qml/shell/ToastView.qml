import QtQuick
import QtQuick.Controls.Basic
import Brisel

// One toast: a rounded, translucent pill with the kind's mark, the text and a countdown bar that
// runs out over the toast's time. A tap anywhere in its band dismisses it.
Item {
    id: view
    objectName: "toastView"
    // A tap anywhere in the band asks for the toast to go.
    signal dismissed()
    property string kind: "success"
    property string text
    property real seconds: 2.8
    property bool reduceMotion: false
    // The width the host offers; the band is at most 440 points.
    property real band: 440
    property bool pop: reduceMotion
    property real remaining: 1

    readonly property color tint: kind === "error" ? Theme.red : kind === "info" ? Theme.text : Theme.green
    readonly property string symbol: kind === "error" ? "exclamationmark" : kind === "info" ? "doc.on.doc.fill" : "checkmark"

    width: Math.min(band, 440)
    implicitHeight: pill.height

    // A soft shadow below the pill: black at 12 %, blurred about 18 points, 8 points down, drawn as
    // rings of fading rounded rectangles (no shader needed, so it also renders without a GPU).
    Repeater {
        model: 6
        delegate: Rectangle {
            required property int index
            readonly property real spread: 3 * (index + 1)
            x: pill.x - spread
            y: pill.y + 8 - spread
            width: pill.width + 2 * spread
            height: pill.height + 2 * spread
            radius: 20 + spread
            color: Qt.rgba(0, 0, 0, 0.12 / 6 * (1 - index / 6))
        }
    }

    Rectangle {
        id: pill
        objectName: "toastPill"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(row.implicitWidth + 10 + 16, view.width)
        height: row.implicitHeight + 18
        radius: 20
        color: Qt.rgba(1, 1, 1, 0.94)
        border.width: 1
        border.color: Theme.border

        Row {
            id: row
            x: 10
            y: 9
            spacing: 10
            Item {
                id: mark
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                scale: view.pop ? 1 : 0.3
                rotation: view.pop ? 0 : -40
                BusyIndicator {
                    anchors.fill: parent
                    visible: view.kind === "progress"
                    running: visible
                    padding: 0
                }
                Rectangle {
                    anchors.fill: parent
                    visible: view.kind !== "progress"
                    radius: 11
                    color: view.tint
                    Icon {
                        anchors.centerIn: parent
                        name: view.symbol
                        size: 13
                        color: "white"
                    }
                }
                Behavior on scale { enabled: !view.reduceMotion; SequentialAnimation { PauseAnimation { duration: 80 } NumberAnimation { duration: Motion.duration(0.38); easing.type: Motion.easing(0.5); easing.overshoot: Motion.overshoot(0.5) } } }
                Behavior on rotation { enabled: !view.reduceMotion; SequentialAnimation { PauseAnimation { duration: 80 } NumberAnimation { duration: Motion.duration(0.38); easing.type: Motion.easing(0.5); easing.overshoot: Motion.overshoot(0.5) } } }
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, view.width - 10 - 16 - 22 - 10)
                text: view.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                color: Theme.text
            }
        }

        Rectangle {
            visible: view.kind !== "progress"
            x: 18
            y: pill.height - 1 - height
            height: 2
            radius: 1
            width: (pill.width - 36) * view.remaining
            color: Qt.rgba(view.tint.r, view.tint.g, view.tint.b, 0.55)
        }
    }

    MouseArea {
        anchors.fill: parent
        objectName: "toastTapArea"
        onClicked: view.dismissed()
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    NumberAnimation on remaining { id: countdown; from: 1; to: 0; duration: view.seconds * 1000; running: false }
    Component.onCompleted: {
        pop = true
        countdown.start()
    }
}
