import QtQuick
import QtQuick.Layouts
import Brisel

// The mood bar look: the market mood under a "Market mood" header, as twelve segments running
// from red to green of which the mood lights some, over a two-column grid of the majors.
CardSurface {
    id: face
    property HomeMarketsFigures figures: null
    readonly property var coins: figures ? figures.coins : []
    readonly property int lit: figures ? figures.moodBarLit : 6
    readonly property var hues: figures ? figures.moodBarColours : []

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: face.width - 32
        spacing: 12

        RowLayout {
            width: column.width
            MarketText { Layout.alignment: Qt.AlignTop; text: "Market mood"; size: 12; font.weight: Font.Medium; color: Theme.muted }
            Item { Layout.fillWidth: true }
            MarketText {
                objectName: "moodBarFigure"
                Layout.rightMargin: 26
                text: face.figures ? face.figures.moodText : ""
                size: 20
                font.weight: Font.DemiBold
                color: !face.figures || face.figures.moodUp ? Theme.green : Theme.red
            }
        }
        Row {
            id: bar
            objectName: "moodBar"
            spacing: 3
            readonly property real segment: (column.width - 11 * spacing) / 12
            Repeater {
                model: 12
                delegate: Rectangle {
                    required property int index
                    readonly property bool on: index < face.lit
                    objectName: "moodSegment:" + index
                    width: bar.segment
                    height: 20
                    radius: 4
                    color: on && face.hues.length > index ? face.hues[index] : Theme.hover
                    Behavior on color { ColorAnimation { duration: Motion.duration(0.5) } }
                }
            }
        }
        GridLayout {
            width: column.width
            columns: 2
            rowSpacing: 10
            columnSpacing: 10
            Repeater {
                model: face.coins
                delegate: Row {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 8
                    MarketLogo { anchors.verticalCenter: parent.verticalCenter; key: modelData.logoKey; name: modelData.symbol; size: 26 }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        MarketText { text: modelData.price; font.weight: Font.DemiBold }
                        MarketText {
                            text: modelData.change
                            size: 11
                            font.weight: Font.DemiBold
                            color: modelData.up ? Theme.green : Theme.red
                        }
                    }
                }
            }
        }
    }
}
