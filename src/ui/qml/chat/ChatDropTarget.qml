import QtQuick
import Brisel

// Lets a file be dropped anywhere on the window for the next chat message: a dashed "Drop to
// attach" frame shows while a drag hovers, and the dropped file goes to the app model, which brings
// the new-chat page where the composer takes it up. The frame never takes a click.
DropArea {
    id: target
    property AppRoot app: null
    readonly property bool over: containsDrag

    keys: ["text/uri-list"]
    onDropped: (drop) => { if (drop.hasUrls && drop_.drop(drop.urls)) drop.accept() }

    ChatDrop { id: drop_; objectName: "chatDrop"; app: target.app ? target.app.model : null }

    Item {
        objectName: "dropFrame"
        anchors.fill: parent
        anchors.margins: 12
        visible: opacity > 0
        opacity: target.over ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.06)
        }
        DashedFrame {
            anchors.fill: parent
            radius: 18
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.8)
        }
        Rectangle {
            anchors.centerIn: parent
            width: badge.implicitWidth + 32
            height: badge.implicitHeight + 20
            radius: height / 2
            color: Theme.bg
            Row {
                id: badge
                anchors.centerIn: parent
                spacing: 6
                Icon { name: "paperclip"; size: 18; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                Text { text: "Drop to attach"; font.pointSize: Theme.pt(15); font.weight: Font.Medium; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
}
