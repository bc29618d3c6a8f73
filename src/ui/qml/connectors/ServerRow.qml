import QtQuick
import QtQuick.Templates as T
import Brisel

// One saved server: its tile, its name (wrapping), the line under it (cut to one line) and a chevron.
T.Button {
    id: row
    property string name
    property string subtitle
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(34, texts.implicitHeight) + 18
    background: Item {}
    contentItem: Item {
        WalletSymbolTile {
            symbol: "point.3.connected.trianglepath.dotted"
            size: 34
            tint: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: texts
            x: 46
            width: Math.max(0, chevron.x - x - 12)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "serverName"
                width: parent.width
                text: row.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "serverSubtitle"
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
        }
        Icon {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: 11
            font.weight: Font.DemiBold
            color: Theme.faint
        }
    }
    FocusRing {}
}
