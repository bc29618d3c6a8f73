import QtQuick
import Brisel

// The four-step timeline of one VESK Intents swap, then its problem note when it has one: `steps`
// and `note` are the timeline's values (title, detail, mark, symbol, tint, current and link of each
// step; the note's symbol, tint and text). The caller stacks it; a link opens in the browser.
Column {
    id: progress
    property var steps: []
    property var note: ({})
    signal linkOpened(string url)
    width: parent ? parent.width : 420
    spacing: 14

    function tint(name) {
        return name === "green" ? Theme.green : name === "red" ? Theme.red : name === "amber" ? Theme.amber : Theme.muted
    }

    Rectangle {
        objectName: "progressCard"
        width: progress.width
        height: rows.implicitHeight + 8
        radius: 12
        color: Theme.subtle
        border.width: 1
        border.color: Theme.border
        Column {
            id: rows
            x: 14
            y: 4
            width: parent.width - 28
            Repeater {
                model: progress.steps
                delegate: Item {
                    id: step
                    required property var modelData
                    required property int index
                    objectName: "progressStep" + index
                    readonly property bool lit: modelData.mark === "done" || modelData.current
                    width: rows.width
                    height: Math.max(texts.implicitHeight, 16) + 18
                    Item {
                        id: marker
                        objectName: "stepMarker"
                        property string mark: step.modelData.mark
                        y: 9 + 1
                        width: 16
                        height: 16
                        Icon {
                            visible: marker.mark === "done" || marker.mark === "problem"
                            anchors.centerIn: parent
                            name: step.modelData.symbol.length > 0 ? step.modelData.symbol : "checkmark.circle.fill"
                            size: 16
                            color: progress.tint(step.modelData.tint)
                        }
                        Spinner {
                            visible: marker.mark === "active"
                            anchors.centerIn: parent
                            width: 12
                            height: 12
                        }
                        Rectangle {
                            visible: marker.mark === "pending"
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            radius: 7
                            color: "transparent"
                            border.width: 1.5
                            border.color: Theme.border
                        }
                    }
                    Column {
                        id: texts
                        x: 16 + 11
                        y: 9
                        width: parent.width - x - (link.visible ? link.width + 8 : 0)
                        spacing: 2
                        Text {
                            objectName: "stepTitle"
                            width: parent.width
                            text: step.modelData.title
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(13.5)
                            font.weight: step.modelData.current ? Font.Medium : Font.Normal
                            color: step.lit ? Theme.text : Theme.faint
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "stepDetail"
                            visible: step.modelData.detail.length > 0
                            width: parent.width
                            text: step.modelData.detail
                            textFormat: Text.PlainText
                            font.family: Theme.monoFamily
                            font.pointSize: Theme.pt(12)
                            color: Theme.muted
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                    PressStyle {
                        id: link
                        objectName: "stepLink"
                        visible: step.modelData.link.length > 0
                        anchors.right: parent.right
                        y: 9
                        Accessible.name: "Open in explorer"
                        contentItem: Icon { name: "arrow.up.right.square"; size: 13; color: Theme.muted }
                        onClicked: progress.linkOpened(step.modelData.link)
                    }
                    Rectangle {
                        visible: step.index < 3
                        x: 27
                        anchors.bottom: parent.bottom
                        width: parent.width - 27
                        height: 1
                        color: Theme.border
                    }
                }
            }
        }
    }
    NoteBox {
        objectName: "progressNote"
        visible: progress.note.text !== undefined && progress.note.text.length > 0
        width: progress.width
        symbol: visible ? progress.note.symbol : "info.circle"
        text: visible ? progress.note.text : ""
        tint: progress.tint(progress.note.tint)
    }
}
