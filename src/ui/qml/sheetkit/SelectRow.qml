import QtQuick
import Brisel

// A full-width choice: the caller's leading view (a logo, a tile), the title over an optional
// subtitle (monospaced at 12 for addresses and ids), and the caller's trailing view at least 6
// points after the text. The chosen one (`on`) has a 1.5-point outline in the text colour; an
// unchosen one turns quiet-grey under the pointer. A tap raises `clicked`; the caller passes `on`.
PressStyle {
    id: row
    property string subtitle
    property bool mono: false
    property bool on: false
    property Component leading: null
    property Component trailing: null
    property bool hover: hovered
    leftPadding: 12
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    width: parent ? parent.width : implicitWidth
    contentItem: Item {
        implicitWidth: lead.width + 12 + texts.implicitWidth + 6 + trail.width
        implicitHeight: Math.max(lead.height, texts.implicitHeight, trail.height)
        Loader { id: lead; sourceComponent: row.leading; anchors.verticalCenter: parent.verticalCenter }
        Column {
            id: texts
            x: lead.width > 0 ? lead.width + 12 : 0
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x - (trail.width > 0 ? trail.width + 6 : 0)
            spacing: 2
            Text {
                width: parent.width
                text: row.text
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                visible: row.subtitle.length > 0
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(row.mono ? 12 : 12.5)
                font.family: row.mono ? "monospace" : Qt.application.font.family
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Loader { id: trail; sourceComponent: row.trailing; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter }
    }
    background: Rectangle {
        objectName: "selectRowFill"
        radius: 12
        color: row.hover && !row.on ? Theme.subtle : Theme.bg
        border.width: row.on ? 1.5 : 1
        border.color: row.on ? Theme.text : Theme.border
        Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
    }
}
