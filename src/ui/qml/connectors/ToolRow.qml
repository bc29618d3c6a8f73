import QtQuick
import QtQuick.Templates as T
import Brisel

// One tool of a server: a wrench tile, its name (monospaced) and up to two lines of its description.
T.Button {
    id: row
    property string name
    property string description
    property bool hasDescription: false
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(26, texts.implicitHeight) + 12
    background: Item {}
    contentItem: Item {
        Rectangle {
            y: 6
            width: 26
            height: 26
            radius: 7
            color: Theme.hover
            Icon {
                anchors.centerIn: parent
                name: "wrench.and.screwdriver"
                size: 12
                color: Theme.muted
            }
        }
        Column {
            id: texts
            x: 36
            y: 6
            width: Math.max(0, chevron.x - x - 10)
            spacing: 2
            Text {
                objectName: "toolName"
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                font.family: "monospace"
                color: Theme.text
            }
            Text {
                objectName: "toolDescription"
                visible: row.hasDescription
                width: parent.width
                text: row.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
        }
        Icon {
            id: chevron
            anchors.right: parent.right
            y: 12
            name: "chevron.right"
            size: 11
            font.weight: Font.DemiBold
            color: Theme.faint
        }
    }
    FocusRing {}
}
