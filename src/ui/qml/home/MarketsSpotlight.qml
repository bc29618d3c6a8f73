import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Brisel

// The spotlight look: one major large (name, price, change and a filled sparkline) over a row of
// the four logos, the featured one ringed; a logo picks its coin (`pick`).
CardSurface {
    id: face
    property HomeMarketsFigures figures: null
    property var spark: ({})
    property int spot: 0
    signal pick(int index)
    readonly property var coins: figures ? figures.coins : []
    readonly property var coin: coins[spot] || ({})
    readonly property color tone: coin.up !== false ? Theme.green : Theme.red

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: face.width - 32
        spacing: 8

        RowLayout {
            width: column.width
            spacing: 8
            MarketLogo { key: face.coin.logoKey || ""; name: face.coin.symbol || ""; size: 32 }
            Column {
                spacing: 1
                MarketText { objectName: "spotlightName"; text: face.coin.name || ""; font.weight: Font.DemiBold }
                MarketText { text: (face.coin.symbol || "") + ", 24h"; size: 11.5; color: Theme.muted }
            }
            Item { Layout.fillWidth: true }
            MarketText {
                Layout.rightMargin: 26
                text: face.coin.change || ""
                font.weight: Font.DemiBold
                color: face.tone
            }
        }
        MarketText {
            objectName: "spotlightPrice"
            width: column.width
            text: face.coin.price || ""
            size: 30
            shrink: 0.6
            font.weight: Font.DemiBold
        }
        LineChart {
            width: column.width
            height: 52
            values: face.spark[face.coin.symbol] || []
            color: face.tone
            fill: true
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Repeater {
                model: face.coins
                delegate: T.AbstractButton {
                    FocusRing {}
                    id: chip
                    required property var modelData
                    required property int index
                    readonly property bool featured: index === face.spot
                    objectName: "spotlightCoin:" + modelData.symbol
                    width: 32
                    height: 32
                    Accessible.name: modelData.name
                    Accessible.selected: featured
                    onClicked: face.pick(index)
                    contentItem: Item {
                        MarketLogo {
                            anchors.centerIn: parent
                            key: chip.modelData.logoKey
                            name: chip.modelData.symbol
                            size: 26
                            opacity: chip.featured ? 1 : 0.35
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "transparent"
                            border.width: chip.featured ? 1.5 : 0
                            border.color: Theme.text
                        }
                    }
                }
            }
        }
    }
}
