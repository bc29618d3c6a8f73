import QtQuick
import QtQuick.Controls.Basic
import Brisel

// One automation in the Automations page's list: its symbol, name, schedule, next and last run,
// the switch of a schedule, "Run now" and a chevron in the wide layout, and a context menu. Takes
// the row's values (AutomationsViewModel's rows) and says what the user asked for.
Item {
    id: row
    // name, symbol, scheduled, subtitle, on, toggleTip, nextLine, lastLine, running
    property var values: ({})
    property bool compact: false
    readonly property bool running: values.running === true
    readonly property bool hover: hoverHandler.hovered

    signal open()
    signal run()
    signal toggle()
    signal rename()
    signal remove()

    implicitHeight: line.implicitHeight + 24
    Accessible.role: Accessible.Button
    Accessible.name: values.name || ""

    // The hover fill reaches 8 points beyond the content at both sides.
    Rectangle {
        x: -8
        width: row.width + 16
        height: row.height
        radius: 10
        color: row.hover ? Theme.subtle : "transparent"
        Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
    }
    HoverHandler { id: hoverHandler }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: row.open()
    }
    // The keyboard's way in: Tab, then Space or Return.
    activeFocusOnTab: true
    Keys.onSpacePressed: row.open()
    Keys.onReturnPressed: row.open()
    FocusRing { shown: row.activeFocus }
    ContextMenuArea { menu: rowMenu }

    Row {
        id: line
        y: 12
        width: row.width
        spacing: 14

        Rectangle {
            width: 34
            height: 34
            radius: 9
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.bg
            border.width: 1
            border.color: Theme.border
            Icon { anchors.centerIn: parent; name: row.values.symbol || "bolt"; size: 14; color: Theme.muted }
        }
        Column {
            id: texts
            width: line.width - 34 - 14 - controls.width - 14 - 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: row.values.name || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: row.values.subtitle || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                elide: Text.ElideRight
            }
            // Side by side when both fit, else one above the other.
            Flow {
                width: parent.width
                spacing: side ? 12 : 2
                readonly property bool side: nextText.implicitWidth + 12 + lastText.implicitWidth <= width
                flow: Flow.LeftToRight
                Text {
                    id: nextText
                    objectName: "nextLine"
                    width: parent.side ? implicitWidth : parent.width
                    text: row.values.nextLine || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: row.running ? Theme.text : Theme.hint
                    elide: Text.ElideRight
                }
                Text {
                    id: lastText
                    objectName: "lastLine"
                    width: parent.side ? implicitWidth : parent.width
                    text: row.values.lastLine || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.hint
                    elide: Text.ElideRight
                }
            }
        }
        Row {
            id: controls
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            Switch {
                objectName: "scheduleSwitch"
                visible: row.values.scheduled === true
                anchors.verticalCenter: parent.verticalCenter
                checked: row.values.on === true
                Accessible.name: "Run on schedule"
                // The switch shows the automation's state, not its own: the binding comes back.
                onToggled: {
                    row.toggle()
                    checked = Qt.binding(() => row.values.on === true)
                }
                Tip { text: row.values.toggleTip || ""; visible: parent.hovered }
            }
            OutlineButton {
                objectName: "runNow"
                visible: !row.compact
                enabled: !row.running
                opacity: enabled ? 1 : 0.5
                text: "Run now"
                onClicked: row.run()
            }
            Icon {
                visible: !row.compact
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: 12
                color: Theme.faint
            }
        }
    }

    PopupMenu {
        id: rowMenu
        objectName: "rowMenu"
        PopupMenuItem { text: "Run now"; symbol: "play"; enabled: !row.running; onTriggered: row.run() }
        PopupMenuItem { text: "Open"; symbol: "bubble.left"; onTriggered: row.open() }
        PopupMenuItem { text: "Rename"; symbol: "pencil"; enabled: !row.running; onTriggered: row.rename() }
        PopupMenuItem {
            visible: row.values.scheduled === true
            height: visible ? implicitHeight : 0
            text: row.values.on === true ? "Pause" : "Switch on"
            symbol: row.values.on === true ? "pause" : "play.circle"
            onTriggered: row.toggle()
        }
        MenuSeparator {}
        PopupMenuItem { text: "Delete"; symbol: "trash"; destructive: true; onTriggered: row.remove() }
    }
}
