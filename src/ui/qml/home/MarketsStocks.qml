import QtQuick
import QtQuick.Layouts
import Brisel

// The stocks look: a watch list of the four majors, each row with its logo, symbol and name, the
// day's sparkline, the price and the change in a coloured pill, hairlines between the rows.
CardSurface {
    id: face
    property HomeMarketsFigures figures: null
    property var spark: ({})
    readonly property var coins: figures ? figures.coins : []

    implicitHeight: list.implicitHeight + 28 + 14

    Column {
        id: list
        x: 14
        y: 28
        width: face.width - 28
        Repeater {
            model: face.coins
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                readonly property color tone: modelData.up ? Theme.green : Theme.red
                width: list.width
                implicitHeight: line.implicitHeight + 16
                height: implicitHeight
                Hairline { visible: row.index >= 1; width: parent.width; anchors.top: parent.top }
                RowLayout {
                    id: line
                    y: 8
                    width: parent.width
                    spacing: 10
                    MarketLogo { key: row.modelData.logoKey; name: row.modelData.symbol; size: 28 }
                    Column {
                        Layout.preferredWidth: 78
                        spacing: 1
                        MarketText { text: row.modelData.symbol; size: 14; font.weight: Font.DemiBold }
                        MarketText { width: 78; text: row.modelData.name; size: 11.5; color: Theme.muted }
                    }
                    LineChart {
                        objectName: "stocksSpark:" + row.modelData.symbol
                        Layout.fillWidth: true
                        Layout.preferredHeight: 24
                        values: face.spark[row.modelData.symbol] || []
                        color: row.tone
                    }
                    Column {
                        Layout.preferredWidth: 84
                        spacing: 3
                        MarketText {
                            width: 84
                            horizontalAlignment: Text.AlignRight
                            text: row.modelData.price
                            size: 14
                            font.weight: Font.DemiBold
                        }
                        Rectangle {
                            anchors.right: parent.right
                            width: pill.implicitWidth + 12
                            height: pill.implicitHeight + 6
                            radius: 6
                            color: row.tone
                            MarketText {
                                id: pill
                                anchors.centerIn: parent
                                text: row.modelData.change
                                size: 11
                                font.weight: Font.DemiBold
                                color: "white"
                            }
                        }
                    }
                }
            }
        }
    }
}
