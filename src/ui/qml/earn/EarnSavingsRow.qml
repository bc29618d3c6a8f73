import QtQuick
import Brisel

// One savings pool: the token's logo, "<symbol> on <network>" over the project, what is held and
// what is available, the rate a year, and the row's button ("Deposit", "Open" or none).
Item {
    id: row
    property string title
    property string subtitle
    property string rate
    property string logo
    property string button
    signal pressed()

    implicitHeight: line.implicitHeight + 24

    Row {
        id: line
        y: 12
        width: row.width
        spacing: 12
        MarketLogo {
            anchors.verticalCenter: parent.verticalCenter
            key: row.logo
            name: row.title.split(" ")[0]
            size: 32
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: line.width - 32 - rates.width - (action.visible ? action.width + 12 : 0) - 36
            spacing: 2
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "savingsSubtitle"
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
        }
        Column {
            id: rates
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                anchors.right: parent.right
                text: row.rate
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.green
            }
            Text {
                anchors.right: parent.right
                text: "a year"
                font.pointSize: Theme.pt(12)
                color: Theme.hint
            }
        }
        TradeSmallButton {
            id: action
            objectName: "savingsButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.button.length > 0
            kind: row.button === "Deposit" ? "primary" : "plain"
            buttonHeight: 28
            text: row.button
            onClicked: row.pressed()
        }
    }
}
