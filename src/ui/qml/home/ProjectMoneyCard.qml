import QtQuick
import Brisel

// The project's money at a glance, inside a project: what the agent manages, the gain with its
// label, the expected result per month and, when there is one, the monthly burn. The whole card is
// one button that raises `open`.
CardSurface {
    id: card
    objectName: "projectMoneyCard"
    // {name, money, gainLine, gainUp, forecast, forecastUp, burn}
    property var money: ({})
    signal open()

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10
        Text {
            text: "Managed by agent"
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Column {
            width: parent.width
            spacing: 3
            Text {
                objectName: "projectMoney"
                text: card.money.money || ""
                font.pointSize: Theme.pt(22)
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "projectGain"
                width: parent.width
                text: card.money.gainLine || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: card.money.gainUp === false ? Theme.red : Theme.green
                elide: Text.ElideRight
            }
        }
        Item {
            width: parent.width
            height: expected.implicitHeight
            Text {
                id: expected
                text: "Expected per month"
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Text {
                objectName: "projectForecast"
                anchors.right: parent.right
                text: card.money.forecast || ""
                font.pointSize: Theme.pt(12.5)
                color: card.money.forecastUp === false ? Theme.red : Theme.green
            }
        }
        Item {
            objectName: "projectBurn"
            visible: (card.money.burn || "").length > 0
            width: parent.width
            height: burnLabel.implicitHeight
            Text {
                id: burnLabel
                text: "Burn rate"
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Text {
                anchors.right: parent.right
                text: card.money.burn || ""
                font.pointSize: Theme.pt(12.5)
                color: Theme.red
            }
        }
    }
    ClickArea {
        anchors.fill: parent
        onActivated: card.open()
    }
}
