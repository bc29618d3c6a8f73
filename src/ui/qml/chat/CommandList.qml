import QtQuick
import Brisel

// The slash commands that match what is typed, standing above the composer box. It keeps no
// selection: a row is chosen by clicking it, and Return always takes the first.
Rectangle {
    id: list
    property var rows: []
    signal chosen(string command)

    width: 300
    height: column.implicitHeight + 12
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.96)
    border.width: 1
    border.color: Theme.border
    transformOrigin: Item.BottomLeft
    opacity: visible ? 1 : 0
    scale: visible ? 1 : 0.97
    Behavior on opacity { NumberAnimation { duration: Motion.duration(0.2) } }
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.2) } }

    // The shadow: black at 10 %, spread 18 points, 8 points down.
    Rectangle {
        z: -1
        x: 0
        y: 8
        width: parent.width
        height: parent.height
        radius: parent.radius
        color: Qt.rgba(0, 0, 0, 0.06)
    }

    Column {
        id: column
        x: 6
        y: 6
        width: parent.width - 12
        Repeater {
            model: list.rows
            delegate: MenuRowStyle {
                required property var modelData
                objectName: "commandRow"
                width: column.width
                onClicked: list.chosen(modelData.command)
                contentItem: Row {
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 6
                    bottomPadding: 6
                    spacing: 10
                    Rectangle {
                        width: 26
                        height: 26
                        radius: 7
                        color: Theme.hover
                        anchors.verticalCenter: parent.verticalCenter
                        Text { anchors.centerIn: parent; text: "/"; font.family: "monospace"; font.pointSize: Theme.pt(13); color: Theme.muted }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text { text: modelData.command; font.pointSize: Theme.pt(13.5); font.weight: Font.Medium; color: Theme.text }
                        Text { text: modelData.description; font.pointSize: Theme.pt(12); color: Theme.muted }
                    }
                }
            }
        }
    }
}
