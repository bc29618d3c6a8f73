import QtQuick
import Brisel

// The home page's list of projects: a "Projects" header and one row per project (its
// symbol tile, its name and description on one line each, a chevron), each opening its project.
Column {
    id: strip
    // Rows of name, symbol and desc.
    property var projects: null
    signal open(string name)
    spacing: 0

    Text {
        text: "Projects"
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
        bottomPadding: 6
    }
    Repeater {
        model: strip.projects
        Item {
            id: projectRow
            required property string name
            required property string symbol
            required property string desc
            objectName: "projectRow_" + name
            width: strip.width
            height: line.implicitHeight + 16
            Row {
                id: line
                y: 8
                width: parent.width
                spacing: 12
                SymbolTile {
                    objectName: "projectTile"
                    symbol: projectRow.symbol || "folder"
                    size: 34
                    tint: Theme.text
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    width: line.width - 34 - chevron.width - 2 * line.spacing
                    spacing: 2
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        text: projectRow.name
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(14)
                        font.weight: Font.Medium
                        color: Theme.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        width: parent.width
                        text: projectRow.desc
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12.5)
                        color: Theme.muted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Icon {
                    id: chevron
                    name: "chevron.right"
                    size: 12
                    color: Theme.faint
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            ClickArea {
                anchors.fill: parent
                onActivated: strip.open(projectRow.name)
            }
        }
    }
}
