import QtQuick
import Brisel

// One run of an automation in its thread: when it ran, a badge when it waits for the user's
// approval, the run's line (its chat's latest answer, or what was recorded), and a chevron while
// the chat exists. Takes the run row of the thread (run, line, needsApproval, chat) and asks to open
// the chat, or says that it is gone.
PressStyle {
    id: entry
    property var values: ({})
    readonly property bool hasChat: (values.chat || "").length > 0
    readonly property bool needsApproval: values.needsApproval === true

    signal openChat(string chat)
    signal chatGone()

    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12
    onClicked: hasChat ? openChat(values.chat) : chatGone()
    Accessible.name: "Ran " + (values.run || "") + ". " + (values.line || "")
    Tip { text: "Open the chat"; visible: entry.hasChat && entry.hovered }

    background: Rectangle {
        radius: 12
        color: Theme.subtle
        border.width: 1
        border.color: Theme.border
    }
    contentItem: Item {
        implicitWidth: 18 + 12 + texts.implicitWidth + 12 + chevron.implicitWidth
        implicitHeight: texts.implicitHeight

        Icon {
            id: icon
            width: 18
            y: 1
            name: entry.needsApproval ? "checkmark.shield" : "clock"
            size: 13
            color: entry.needsApproval ? Theme.amber : Theme.muted
        }
        Column {
            id: texts
            x: 18 + 12
            width: parent.width - x - 12 - chevron.implicitWidth
            spacing: 3
            Row {
                spacing: 8
                Text {
                    objectName: "runDate"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Ran " + (entry.values.run || "")
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13)
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Rectangle {
                    objectName: "approvalBadge"
                    visible: entry.needsApproval
                    anchors.verticalCenter: parent.verticalCenter
                    width: badge.implicitWidth + 14
                    height: badge.implicitHeight + 4
                    radius: height / 2
                    color: Qt.rgba(Theme.amber.r, Theme.amber.g, Theme.amber.b, 0.1)
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: "Needs approval"
                        font.pointSize: Theme.pt(11.5)
                        font.weight: Font.Medium
                        color: Theme.amber
                    }
                }
            }
            Text {
                objectName: "runLine"
                width: parent.width
                text: entry.values.line || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13)
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Icon {
            id: chevron
            objectName: "runChevron"
            visible: entry.hasChat
            anchors.right: parent.right
            y: 3
            name: "chevron.right"
            size: 11
            font.weight: Font.DemiBold
            color: Theme.faint
        }
    }
}
