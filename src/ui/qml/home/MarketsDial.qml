import QtQuick
import QtQuick.Layouts
import Brisel

// The dial look: the market mood on the mood dial, its figure under it in the display face, a rule
// and a row of the four majors' prices and changes.
CardSurface {
    id: face
    property HomeMarketsFigures figures: null
    readonly property var coins: figures ? figures.coins : []
    readonly property color tone: !figures || figures.moodUp ? Theme.green : Theme.red

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: face.width - 32
        spacing: 8

        MarketText { text: "Market mood"; size: 12; font.weight: Font.Medium; color: Theme.muted }
        MoodDial {
            objectName: "moodDial"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(column.width, 220)
            height: 78
            value: face.figures ? face.figures.moodValue : 0
            tickColor: Theme.text
            accent: Theme.accent
            labelColor: Theme.hint
            Behavior on value { NumberAnimation { duration: Motion.duration(0.9); easing.type: Easing.OutCubic } }
        }
        MarketText {
            objectName: "dialFigure"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            text: face.figures ? face.figures.moodText : ""
            size: 26
            font.family: Theme.displayLight
            color: face.tone
        }
        Hairline {}
        RowLayout {
            width: column.width
            spacing: 4
            Repeater {
                model: face.coins
                delegate: Column {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 2
                    Row {
                        spacing: 4
                        MarketLogo { key: modelData.logoKey; name: modelData.symbol; size: 15 }
                        MarketText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.symbol
                            size: 11
                            font.weight: Font.Medium
                            font.family: Theme.monoFamily
                        }
                    }
                    MarketText {
                        width: parent.width
                        text: modelData.price
                        size: 16
                        shrink: 0.7
                        font.family: Theme.displayLight
                    }
                    MarketText {
                        text: modelData.change
                        size: 11
                        font.weight: Font.Medium
                        font.family: Theme.monoFamily
                        color: modelData.up ? Theme.green : Theme.red
                    }
                }
            }
        }
    }
}
