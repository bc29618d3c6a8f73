import QtQuick
import QtQuick.Shapes
import Brisel

// What a trading list shows when it has nothing: a symbol on a soft disc, a title, a short note
// and, when `actionTitle` is given, one dark button that asks activated(). Centred across the
// width it is given, inside a dashed rounded outline.
Item {
    id: empty
    property string icon
    property string title
    property string note
    property string actionTitle
    signal activated()

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 56

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.border
            strokeWidth: 1
            fillColor: "transparent"
            strokeStyle: ShapePath.DashLine
            dashPattern: [4, 4]
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            startX: 14; startY: 0.5
            PathLine { x: empty.width - 14; y: 0.5 }
            PathArc { x: empty.width - 0.5; y: 14; radiusX: 13.5; radiusY: 13.5 }
            PathLine { x: empty.width - 0.5; y: empty.height - 14 }
            PathArc { x: empty.width - 14; y: empty.height - 0.5; radiusX: 13.5; radiusY: 13.5 }
            PathLine { x: 14; y: empty.height - 0.5 }
            PathArc { x: 0.5; y: empty.height - 14; radiusX: 13.5; radiusY: 13.5 }
            PathLine { x: 0.5; y: 14 }
            PathArc { x: 14; y: 0.5; radiusX: 13.5; radiusY: 13.5 }
        }
    }
    Column {
        id: column
        y: 28
        width: empty.width
        spacing: 8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            radius: 22
            color: Theme.subtle
            Icon { anchors.centerIn: parent; name: empty.icon; size: 20; color: Theme.faint }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.title
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(14.5)
            font.weight: Font.Medium
            color: Theme.text
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(360, empty.width)
            text: empty.note
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item {
            visible: empty.actionTitle.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: button.implicitWidth
            height: button.implicitHeight + 6
            TradeSmallButton {
                id: button
                objectName: "emptyAction"
                y: 6
                kind: "primary"
                buttonHeight: 28
                text: empty.actionTitle
                onClicked: empty.activated()
            }
        }
    }
}
