import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Brisel

// The row that adds the first server: a dashed square with a plus, and two lines.
T.Button {
    id: row
    objectName: "addServerRow"
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(34, texts.implicitHeight) + 16
    background: Item {}
    contentItem: Item {
        Item {
            id: square
            width: 34
            height: 34
            anchors.verticalCenter: parent.verticalCenter
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Theme.border
                    strokeWidth: 1
                    fillColor: "transparent"
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [3, 2]
                    startX: 10.5; startY: 0.5
                    PathLine { x: 23.5; y: 0.5 }
                    PathArc { x: 33.5; y: 10.5; radiusX: 10; radiusY: 10 }
                    PathLine { x: 33.5; y: 23.5 }
                    PathArc { x: 23.5; y: 33.5; radiusX: 10; radiusY: 10 }
                    PathLine { x: 10.5; y: 33.5 }
                    PathArc { x: 0.5; y: 23.5; radiusX: 10; radiusY: 10 }
                    PathLine { x: 0.5; y: 10.5 }
                    PathArc { x: 10.5; y: 0.5; radiusX: 10; radiusY: 10 }
                }
            }
            Icon {
                anchors.centerIn: parent
                name: "plus"
                size: 13
                font.weight: Font.Medium
                color: Theme.muted
            }
        }
        Column {
            id: texts
            x: 46
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: "Add an MCP server"
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                text: "Any remote server, by its https address"
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
        }
    }
    FocusRing {}
}
