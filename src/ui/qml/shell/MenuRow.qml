import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A row of the sidebar's menus: a symbol, the title with an optional second line, and an optional
// shortcut hint; destructive rows are red.
MenuItem {
    id: item
    property string symbol
    property string detail
    property string hint
    property bool destructive: false

    hoverEnabled: true
    leftPadding: 10
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    implicitWidth: Math.max(200, contentItem.implicitWidth + leftPadding + rightPadding)
    contentItem: Row {
        spacing: 9
        Icon {
            width: 16
            anchors.verticalCenter: parent.verticalCenter
            name: item.symbol
            size: 14
            color: item.destructive ? Theme.red : Theme.text
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text { text: item.text; font.pixelSize: 13; color: item.destructive ? Theme.red : Theme.text }
            Text { visible: item.detail.length > 0; text: item.detail; font.pointSize: Theme.pt(11.5); color: Theme.muted }
        }
        Text {
            visible: item.hint.length > 0
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 16
            text: item.hint
            font.pixelSize: 12
            color: Theme.hint
        }
    }
    background: HoverBackground {
        radius: 9
        pressed: item.down || item.highlighted
    }
}
