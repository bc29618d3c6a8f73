import QtQuick
import Brisel

// "Your holdings": one chip per held token worth a cent or more (at most eight, in the holdings'
// order), each its logo, symbol and value; a tap asks for that token. `chips` are the screen
// state's chips.
Column {
    id: strip
    property var chips: []
    signal chosen(string mint)

    spacing: 8
    bottomPadding: 12

    Text {
        text: qsTr("Your holdings")
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13)
        color: Theme.muted
    }
    TradeFlow {
        width: strip.width
        spacing: 6
        lineSpacing: 6
        Repeater {
            model: strip.chips
            PressStyle {
                id: chip
                required property var modelData
                objectName: "holdingChip"
                Accessible.name: modelData.label
                onClicked: strip.chosen(modelData.id)
                contentItem: Item {
                    implicitWidth: chipRow.implicitWidth + 20
                    implicitHeight: 30
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: chip.modelData.selected ? Theme.hover : Theme.bg
                        border.width: 1
                        border.color: Theme.border
                    }
                    Row {
                        id: chipRow
                        x: 10
                        spacing: 6
                        anchors.verticalCenter: parent.verticalCenter
                        MarketLogo {
                            key: chip.modelData.logoKey
                            name: chip.modelData.symbol
                            remote: chip.modelData.icon
                            size: 18
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: chip.modelData.symbol
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            font.pointSize: Theme.pt(12.5)
                            font.weight: Font.Medium
                            color: Theme.text
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            objectName: "chipValue"
                            text: chip.modelData.value
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.muted
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
