import QtQuick
import Brisel

// The reminder that wallet keys are made on this computer: green with "Nothing can leave this
// computer." while it is offline, a hint to turn off Wi-Fi while it is online. The caller passes the
// network watch's `online`.
Rectangle {
    id: badge
    property bool online: true
    readonly property bool offline: !online
    readonly property string pillText: offline ? "Offline" : "Online"
    readonly property string subtitle: offline ? "Nothing can leave this computer."
                                               : "Works offline. Turning off Wi-Fi adds peace of mind."
    width: parent ? parent.width : implicitWidth
    implicitWidth: 380
    implicitHeight: row.implicitHeight + 20
    radius: 14
    color: offline ? Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.05) : Theme.subtle
    border.width: 1
    border.color: offline ? Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.25) : Theme.border
    Behavior on color { ColorAnimation { duration: Motion.duration(0.35) } }
    Behavior on border.color { ColorAnimation { duration: Motion.duration(0.35) } }
    Accessible.role: Accessible.StaticText
    Accessible.name: "Made on this computer, " + pillText + ". " + subtitle

    Row {
        id: row
        x: 12
        y: 10
        width: badge.width - 24
        spacing: 11
        Rectangle {
            id: tile
            objectName: "badgeTile"
            width: 32
            height: 32
            radius: 9
            anchors.verticalCenter: parent.verticalCenter
            color: badge.offline ? Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.12) : Theme.bg
            Behavior on color { ColorAnimation { duration: Motion.duration(0.35) } }
            Icon {
                id: mark
                objectName: "badgeIcon"
                anchors.centerIn: parent
                name: badge.offline ? "airplane" : "laptopcomputer"
                size: 14
                font.weight: Font.Medium
                color: badge.offline ? Theme.green : Theme.text
                // The symbol's replacement: a quick fade as it changes.
                Behavior on name {
                    SequentialAnimation {
                        NumberAnimation { target: mark; property: "opacity"; to: 0; duration: Motion.duration(0.12) }
                        PropertyAction {}
                        NumberAnimation { target: mark; property: "opacity"; to: 1; duration: Motion.duration(0.2) }
                    }
                }
            }
        }
        Column {
            width: row.width - tile.width - row.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Row {
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Made on this computer"
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13.5)
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Rectangle {
                    objectName: "badgePill"
                    anchors.verticalCenter: parent.verticalCenter
                    width: pill.implicitWidth + 12
                    height: pill.implicitHeight + 3
                    radius: height / 2
                    color: badge.offline ? Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.12) : Qt.rgba(0, 0, 0, 0.05)
                    Text {
                        id: pill
                        objectName: "badgePillText"
                        anchors.centerIn: parent
                        text: badge.pillText
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(11)
                        font.weight: Font.Medium
                        color: badge.offline ? Theme.green : Theme.muted
                    }
                }
            }
            Text {
                objectName: "badgeSubtitle"
                width: parent.width
                text: badge.subtitle
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
    }
}
