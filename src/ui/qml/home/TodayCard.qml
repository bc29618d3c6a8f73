import QtQuick
import Brisel

// The home page's short agenda: its title and hide button, up to five tasks each with a check box
// (done, or not) and a row that follows the task, or the empty text. Taps raise `toggle` and
// `open` with the task's id; the hide button raises `hide`.
CardSurface {
    id: card
    objectName: "todayCard"
    property string title: "Today"
    // Rows of id, title, time ("" for none) and done.
    property var rows: null
    property bool empty: true
    signal toggle(var id)
    signal open(var id)
    signal hide()

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, hideButton.height)
            Text {
                id: heading
                objectName: "todayTitle"
                text: card.title
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                anchors.verticalCenter: parent.verticalCenter
            }
            HideButton {
                id: hideButton
                objectName: "todayHide"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onHide: card.hide()
            }
        }
        Repeater {
            model: card.rows
            Item {
                id: task
                required property var id
                required property string title
                required property string time
                required property bool done
                objectName: "task_" + id
                width: column.width
                height: Math.max(check.height, line.implicitHeight)
                Item {
                    id: check
                    objectName: "taskCheck"
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: task.done ? "Mark not done" : "Mark done"
                    Icon {
                        anchors.centerIn: parent
                        name: task.done ? "checkmark.square.fill" : "square"
                        size: 13
                        color: task.done ? Theme.accent : Theme.faint
                    }
                    ClickArea {
                        anchors.fill: parent
                        cursorShape: Qt.ArrowCursor
                        onActivated: card.toggle(task.id)
                    }
                }
                Item {
                    id: line
                    objectName: "taskOpen"
                    x: check.width + 9
                    width: parent.width - x
                    implicitHeight: Math.max(label.implicitHeight, 18)
                    height: implicitHeight
                    Text {
                        id: label
                        objectName: "taskTitle"
                        width: Math.min(implicitWidth, line.width - trailing.width - 8)
                        text: task.title
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(13)
                        color: task.done ? Theme.hint : Theme.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        anchors.verticalCenter: parent.verticalCenter
                        // The strike, in the faint grey.
                        Rectangle {
                            visible: task.done
                            width: label.paintedWidth
                            height: 1
                            color: Theme.faint
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Row {
                        id: trailing
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Text {
                            visible: task.time.length > 0
                            text: task.time
                            font.pointSize: Theme.pt(12)
                            color: Theme.hint
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Icon {
                            name: "chevron.right"
                            size: 9
                            font.weight: Font.DemiBold
                            color: Theme.faint
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    ClickArea {
                        anchors.fill: parent
                        onActivated: card.open(task.id)
                    }
                }
            }
        }
        Text {
            visible: card.empty
            width: parent.width
            text: "Nothing scheduled for this project."
            font.pointSize: Theme.pt(13)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }
}
