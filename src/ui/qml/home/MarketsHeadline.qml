import QtQuick
import QtQuick.Layouts
import Brisel

// The headline look: one sentence about the day in the display face, over a rule and the four
// majors' changes.
CardSurface {
    id: face
    property HomeMarketsFigures figures: null
    readonly property var coins: figures ? figures.coins : []

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: face.width - 32
        spacing: 12
        Text {
            objectName: "headlineSentence"
            width: column.width - 22
            text: face.figures ? face.figures.headlineMarkup : ""
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            font.family: Theme.displayLight
            font.pointSize: Theme.pt(22)
            color: Theme.text
        }
        Hairline {}
        RowLayout {
            width: column.width
            spacing: 0
            Repeater {
                model: face.coins
                delegate: Row {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 5
                    MarketLogo { key: modelData.logoKey; name: modelData.symbol; size: 14 }
                    MarketText {
                        anchors.verticalCenter: parent.verticalCenter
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
