import QtQuick
import Brisel

// One of the add-funds sheet's two doors out of the wallet: an icon (a symbol on a tile, or a logo),
// two lines and a chevron, on a rounded card; pressed, it shrinks a little.
PressStyle {
    id: card
    property string symbol
    property string logo
    property string title
    property string detail
    Accessible.name: title
    background: Rectangle {
        radius: 14
        color: Theme.subtle
        border.width: 1
        border.color: Theme.border
    }
    contentItem: Item {
        implicitHeight: Math.max(38, lines.implicitHeight) + 24
        Rectangle {
            id: icon
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 38
            height: 38
            radius: 10
            color: card.symbol.length > 0 ? Theme.hover : "transparent"
            Icon { visible: card.symbol.length > 0; anchors.centerIn: parent; name: card.symbol; size: 16; font.weight: Font.Medium; color: Theme.text }
            LogoMark { visible: card.logo.length > 0; anchors.centerIn: parent; name: card.logo; size: 38 }
        }
        Column {
            id: lines
            x: icon.x + icon.width + 12
            width: chevron.x - 12 - x
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: card.detail
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
        Icon {
            id: chevron
            x: parent.width - 12 - width
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: 11
            font.weight: Font.DemiBold
            color: Theme.faint
        }
    }
}
