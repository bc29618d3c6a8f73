import QtQuick
import Brisel

// One clickable row of a list: a symbol, the title on one line, an optional subtitle (empty: none)
// that wraps, and a chevron. The whole row takes the click, the empty space included.
MenuRowStyle {
    id: row
    property string symbol
    property string title
    property string subtitle

    leftPadding: 6
    rightPadding: 6
    topPadding: 10
    bottomPadding: 10
    Accessible.name: subtitle.length > 0 ? title + ". " + subtitle : title

    contentItem: Item {
        implicitWidth: icon.width + 12 + texts.implicitWidth + 12 + chevron.implicitWidth
        implicitHeight: Math.max(texts.implicitHeight, icon.implicitHeight)

        Icon {
            id: icon
            width: 22
            anchors.verticalCenter: parent.verticalCenter
            name: row.symbol
            size: 14
            color: Theme.muted
        }
        Column {
            id: texts
            x: icon.width + 12
            width: parent.width - x - 12 - chevron.implicitWidth
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "listButtonTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "listButtonSubtitle"
                visible: row.subtitle.length > 0
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
        Icon {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: 12
            color: Theme.faint
        }
    }
}
