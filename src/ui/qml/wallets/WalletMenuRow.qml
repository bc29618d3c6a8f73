import QtQuick
import QtQuick.Templates as T
import Brisel

// A row of the wallet menu: a symbol tile, a title over a line, the value and the check mark; the
// selected row sits on the hover fill, a hovered one on the subtle fill, a pressed one on the hover fill.
T.AbstractButton {
    id: row
    property string symbol
    property string title
    property string sub
    property bool mono: false
    // The networks' logo names beside the line; a stack shows only for two or more.
    property var chains: []
    property string value
    property bool known: true
    property bool chosen: false
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: 320
    implicitHeight: line.implicitHeight + 12
    Accessible.name: title

    background: Rectangle {
        radius: 9
        color: row.down ? Theme.hover : row.hovered ? Theme.subtle : "transparent"
        Rectangle { anchors.fill: parent; radius: 9; color: row.chosen ? Theme.hover : "transparent" }
    }
    contentItem: Item {
        implicitWidth: 300
        implicitHeight: line.implicitHeight
        Row {
            id: line
            x: 10
            y: 6
            width: row.width - 20
            spacing: 10
            WalletSymbolTile { symbol: row.symbol; size: 30; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: line.width - 30 - 10 - valueText.implicitWidth - 10 - check.width - 10 - 8
                spacing: 2
                Text {
                    width: parent.width
                    text: row.title
                    elide: Text.ElideRight
                    font.pointSize: Theme.pt(13.5)
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Row {
                    width: parent.width
                    spacing: 6
                    Text {
                        id: subText
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - (networks.visible ? networks.width + 6 : 0))
                        text: row.sub
                        elide: Text.ElideRight
                        font.family: row.mono ? "monospace" : Qt.application.font.family
                        font.pointSize: Theme.pt(row.mono ? 11 : 11.5)
                        color: Theme.muted
                    }
                    ChainStack {
                        id: networks
                        objectName: "rowNetworks"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.chains.length >= 2
                        logos: row.chains.length >= 2 ? row.chains : []
                        size: 12
                    }
                }
            }
            Item { width: 8; height: 1 }
            Text {
                id: valueText
                anchors.verticalCenter: parent.verticalCenter
                text: row.value
                font.pointSize: Theme.pt(13.5)
                color: row.known ? Theme.text : Theme.faint
            }
            Icon {
                id: check
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark"
                size: 13
                font.weight: Font.DemiBold
                opacity: row.chosen ? 1 : 0
            }
        }
    }
    FocusRing {}
}
