import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Brisel

// One model's row of the model sheet; its fields are the roles of the store's row model. A hairline
// runs above every row but the first.
Item {
    id: row
    required property int index
    required property string modelId
    required property string name
    required property string detail
    required property string modelState
    required property real fraction
    required property bool fits
    required property bool selected
    required property string sizeLine
    required property string control
    // A control was used: "ring", "pause", "retry", "start", "use" or "remove".
    signal asked(string action)

    objectName: "modelRow:" + modelId
    implicitHeight: line.implicitHeight + 28

    Hairline {
        visible: row.index > 0
        width: row.width
    }
    RowLayout {
        id: line
        x: 14
        y: 14
        width: row.width - 28
        spacing: 12

        Item {
            objectName: "ring"
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            Layout.alignment: Qt.AlignVCenter
            opacity: row.fits ? 1 : 0.4
            ModelRing {
                anchors.centerIn: parent
                modelState: row.modelState
                fraction: row.fraction
                size: 34
                scale: ringArea.pressed ? 0.94 : 1
                Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
            }
            ClickArea {
                id: ringArea
                anchors.fill: parent
                enabled: row.fits
                onActivated: row.asked("ring")
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            RowLayout {
                spacing: 6
                Text {
                    text: row.name
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13.5)
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Rectangle {
                    objectName: "inUse"
                    visible: row.selected
                    implicitWidth: badge.implicitWidth + 12
                    implicitHeight: badge.implicitHeight + 4
                    radius: height / 2
                    color: Theme.hover
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: "In use"
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.muted
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: row.detail
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "sizeLine"
                Layout.fillWidth: true
                text: row.sizeLine
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.faint
                wrapMode: Text.Wrap
            }
        }
        Item {
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }
        RowLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
            OutlineButton {
                objectName: "pause"
                visible: row.control === "pause"
                text: "Pause"
                onClicked: row.asked("pause")
            }
            OutlineButton {
                objectName: "retry"
                visible: row.control === "retry"
                text: "Try again"
                onClicked: row.asked("retry")
            }
            AccentButton {
                objectName: "resume"
                visible: row.control === "resume"
                text: "Resume"
                onClicked: row.asked("start")
            }
            AccentButton {
                objectName: "download"
                visible: row.control === "download"
                text: "Download"
                onClicked: row.asked("start")
            }
            OutlineButton {
                objectName: "use"
                visible: row.control === "ready" && !row.selected
                text: "Use"
                onClicked: row.asked("use")
            }
            AbstractButton {
                id: remove
                objectName: "delete"
                visible: row.control === "ready"
                implicitWidth: 30
                implicitHeight: 30
                focusPolicy: Qt.TabFocus
                FocusRing {}
                Accessible.name: "Delete from this device"
                Tip { visible: parent.hovered; delay: 600; text: "Delete from this device" }
                scale: pressed ? 0.94 : 1
                Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
                background: Rectangle { radius: 15; color: Theme.hover }
                contentItem: Icon { name: "trash"; size: 12.5; color: Theme.muted }
                onClicked: row.asked("remove")
            }
        }
    }
}
