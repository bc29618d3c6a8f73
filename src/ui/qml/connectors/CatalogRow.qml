import QtQuick
import Brisel

// One row of a catalogue: a logo (by name) or a symbol tile, the name and one muted line, and the
// disabled action. The row itself takes no taps.
Item {
    id: row
    property string title
    property string line
    property string logo       // a maker's name for its logo mark
    property string symbol     // else a symbol tile
    property string action
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(34, texts.implicitHeight, soon.implicitHeight) + 22

    // Where no picture ships for a maker, its initial tile stands in for the placeholder symbol.
    readonly property var tile: Logos.tile(row.logo)
    readonly property bool pictured: tile.kind === "brisel" || tile.kind === "initial" || tile.source !== ""
    LogoMark {
        visible: row.logo.length > 0 && row.pictured
        name: row.logo
        size: 34
        anchors.verticalCenter: parent.verticalCenter
    }
    Rectangle {
        objectName: "initialTile"
        visible: row.logo.length > 0 && !row.pictured
        width: 34
        height: 34
        radius: 34 * 0.28
        color: Theme.hover
        anchors.verticalCenter: parent.verticalCenter
        Text {
            anchors.centerIn: parent
            text: row.logo.length > 0 ? row.logo.charAt(0).toUpperCase() : ""
            font.pixelSize: 34 * 0.4
            font.weight: Font.DemiBold
            color: Theme.muted
        }
    }
    WalletSymbolTile {
        visible: row.logo.length === 0
        symbol: row.symbol
        size: 34
        tint: Theme.text
        anchors.verticalCenter: parent.verticalCenter
    }
    Column {
        id: texts
        x: 46
        width: soon.x - x - 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "catalogTitle"
            text: row.title
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(14)
            font.weight: Font.Medium
            color: Theme.text
        }
        Text {
            objectName: "catalogLine"
            width: parent.width
            text: row.line
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    SoonButton {
        id: soon
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: row.action
    }
}
