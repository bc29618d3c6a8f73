import QtQuick
import QtQuick.Templates as T
import Brisel

// One Solana token of the spot list: logo, symbol, name with liquidity and the audit's labels on the
// left, price and 24-hour change on the right. `row` is one entry of the screen state's rows. The
// selected row's rounded fill is its only mark; the whole row is the tap area.
T.AbstractButton {
    id: button
    property var row: ({})
    signal chosen(string mint)

    implicitHeight: content.implicitHeight + 20
    hoverEnabled: false
    focusPolicy: Qt.TabFocus
    Accessible.name: (row.symbol || "") + ", " + (row.price || "")
    onClicked: chosen(row.id)

    background: Rectangle {
        radius: 10
        color: button.row.selected ? Theme.hover : "transparent"
    }
    contentItem: Item {}

    Row {
        id: content
        y: 10
        width: parent.width
        spacing: 12
        MarketLogo {
            id: logo
            key: button.row.logoKey || ""
            name: button.row.symbol || ""
            remote: button.row.icon || ""
            size: 32
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: names
            width: Math.max(0, parent.width - logo.width - figures.width - 3 * content.spacing - 8)
            spacing: 2
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "rowSymbol"
                text: button.row.symbol || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                width: parent.width
                text: button.row.line || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Item {
                visible: (button.row.tags || []).length > 0
                width: parent.width
                height: visible ? tags.implicitHeight + 2 : 0
                TradeFlow {
                    id: tags
                    y: 2
                    width: parent.width
                    spacing: 4
                    lineSpacing: 4
                    Repeater {
                        model: button.row.tags || []
                        SpotTag {
                            required property var modelData
                            text: modelData.text
                            serious: modelData.serious
                        }
                    }
                }
            }
        }
        Item { width: 8; height: 1 }
        Column {
            id: figures
            spacing: 2
            anchors.verticalCenter: parent.verticalCenter
            Text {
                anchors.right: parent.right
                text: button.row.price || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "rowChange"
                anchors.right: parent.right
                text: button.row.change || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: button.row.up ? Theme.green : Theme.red
            }
        }
    }
    FocusRing {}
}
