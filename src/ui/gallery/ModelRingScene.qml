import QtQuick
import Brisel

// The model ring in every state at the sheet's 34 points, and larger: not downloaded, downloading at
// 0 (a 2% arc) and at one half, verifying, ready, failed.
Rectangle {
    color: Theme.bg
    Column {
        anchors.centerIn: parent
        spacing: 20
        Repeater {
            model: [34, 68]
            delegate: Row {
                required property int modelData
                spacing: 24
                ModelRing { size: modelData; modelState: "notDownloaded" }
                ModelRing { size: modelData; modelState: "downloading"; fraction: 0 }
                ModelRing { size: modelData; modelState: "downloading"; fraction: 0.5 }
                ModelRing { size: modelData; modelState: "verifying" }
                ModelRing { size: modelData; modelState: "ready" }
                ModelRing { size: modelData; modelState: "failed" }
            }
        }
    }
}
