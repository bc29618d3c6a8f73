import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The bar above an automation's thread: back to the list, the title and, once the automation is
// saved, its schedule line, "Running…" while the scheduler runs it, "Run now" and a menu (rename,
// pause or switch on, delete). Takes the thread's values and says what the user asked for.
Item {
    id: header
    property string title
    property string scheduleLine
    property bool saved: false
    property bool scheduled: false
    property bool on: false
    property bool running: false
    property bool compact: false

    signal back()
    signal runNow()
    signal rename()
    signal toggle()
    signal remove()

    implicitHeight: bar.implicitHeight + 20

    RowLayout {
        id: bar
        x: header.compact ? 12 : 22
        y: 10
        width: header.width - 2 * x
        spacing: 10

        ToolStyle {
            objectName: "backButton"
            Accessible.name: "All automations"
            contentItem: Item {
                implicitWidth: 32
                implicitHeight: 32
                Icon {
                    anchors.centerIn: parent
                    name: "arrow.left"
                    size: 15
                    font.weight: Font.Medium
                    color: Theme.text
                }
            }
            onClicked: header.back()
            Tip { text: "All automations"; visible: parent.hovered }
        }
        Column {
            Layout.fillWidth: true
            spacing: 1
            Text {
                objectName: "threadTitle"
                width: parent.width
                text: header.title
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(15)
                font.weight: Font.DemiBold
                color: Theme.text
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "scheduleLine"
                visible: header.saved
                width: parent.width
                text: header.scheduleLine
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.hint
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Text {
            objectName: "runningNote"
            visible: opacity > 0
            opacity: header.saved && header.running ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
            text: "Running\u2026"
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        OutlineButton {
            objectName: "threadRunNow"
            visible: header.saved
            // Dimmed while it waits for the background run.
            opacity: (header.saved ? 1 : 0) * (enabled ? 1 : 0.5)
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
            enabled: !header.running
            text: "Run now"
            onClicked: header.runNow()
        }
        ToolStyle {
            id: more
            objectName: "threadMenuButton"
            visible: header.saved
            opacity: header.saved ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
            Accessible.name: "More"
            contentItem: Item {
                implicitWidth: 30
                implicitHeight: 30
                Icon {
                    anchors.centerIn: parent
                    name: "ellipsis"
                    size: 14
                    font.weight: Font.DemiBold
                    color: Theme.muted
                }
            }
            onClicked: menu.popup(more, 0, more.height + 4)
        }
    }

    PopupMenu {
        id: menu
        objectName: "threadMenu"
        PopupMenuItem { text: "Rename"; symbol: "pencil"; enabled: !header.running; onTriggered: header.rename() }
        PopupMenuItem {
            visible: header.scheduled
            height: visible ? implicitHeight : 0
            text: header.on ? "Pause" : "Switch on"
            symbol: header.on ? "pause" : "play.circle"
            onTriggered: header.toggle()
        }
        MenuSeparator {}
        PopupMenuItem { text: "Delete"; symbol: "trash"; destructive: true; onTriggered: header.remove() }
    }
}
