import QtQuick
import Brisel

// Under the deposit address while the sheet waits: a green dot whose halo pulses (still when motion
// is reduced, or while the window rests) and two lines naming the networks being checked. While not
// every read answers (`live` false) the dot is grey and stands still; `line`, when given, is what the
// watch knows of its reads.
Row {
    id: row
    property string network
    property bool live: true
    property string line
    property bool reduceMotion: Holo.reduceMotion
    readonly property bool pulsing: pulse.running
    spacing: 10
    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        LoopGate { id: gate }
        Rectangle {
            id: halo
            objectName: "waitingHalo"
            anchors.fill: parent
            radius: 9
            visible: row.live
            color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.25)
            scale: 0.6
            ParallelAnimation {
                id: pulse
                running: row.live && !row.reduceMotion && gate.live
                loops: Animation.Infinite
                // Stopped, the halo stands as the still picture shows it.
                onRunningChanged: if (!running) { halo.scale = 0.6; halo.opacity = 1 }
                NumberAnimation { target: halo; property: "scale"; from: 0.6; to: 1.25; duration: 1400; easing.type: Easing.OutQuad }
                NumberAnimation { target: halo; property: "opacity"; from: 1; to: 0; duration: 1400; easing.type: Easing.OutQuad }
            }
        }
        Rectangle { objectName: "waitingDot"; anchors.centerIn: parent; width: 8; height: 8; radius: 4; color: row.live ? Theme.green : Theme.faint }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 28
        spacing: 1
        Text {
            text: "Waiting for your deposit"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13.5)
            font.weight: Font.Medium
            color: Theme.text
        }
        Text {
            objectName: "waitingLine"
            width: parent.width
            text: row.line.length > 0 ? row.line
                : row.live ? "Checking " + row.network + " live. This screen updates the moment it lands."
                           : "Can't reach " + row.network + " right now. Trying again."
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }
}
