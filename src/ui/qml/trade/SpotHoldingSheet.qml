import QtQuick
import Brisel

// One Solana token the wallet holds, from plain values: the amount and price, the four figures
// (value, cost, P&L, average cost), at most one note, the sell panel (25, 50 or 100 percent, for
// USDC or SOL unless it is USDC itself; off while the account is frozen), the mint and the
// explorer's page. `sheet` is the section state's sheet map; `toUSDC` the payout. Intents:
// sellAsked(percent), payoutChosen(usdc), explorerAsked(), dismiss().
SheetChrome {
    id: sheet
    property var figures: ({})
    property bool toUSDC: true
    signal sellAsked(int percent)
    signal payoutChosen(bool usdc)
    signal explorerAsked()

    objectName: "holdingSheet"
    title: figures.title || ""
    subtitle: figures.subtitle || ""
    width: 460

    function tone(name) {
        return name === "green" ? Theme.green : name === "red" ? Theme.red : Theme.text
    }

    Item {
        width: parent.width
        height: Math.max(logo.height, lines.implicitHeight)
        MarketLogo {
            id: logo
            key: sheet.figures.logoKey || ""
            name: sheet.figures.subtitle || ""
            remote: sheet.figures.icon || ""
            size: 40
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: lines
            x: logo.width + 12
            width: parent.width - x - (tag.visible ? tag.width + 12 : 0)
            spacing: 2
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "sheetAmount"
                width: parent.width
                elide: Text.ElideRight
                text: sheet.figures.amount || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(20)
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "sheetPrice"
                width: parent.width
                elide: Text.ElideRight
                text: sheet.figures.price || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
        }
        SpotTag {
            id: tag
            objectName: "sheetUnverified"
            visible: sheet.figures.unverified === true
            text: "Unverified"
            serious: true
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    TradeStats {
        objectName: "sheetStats"
        width: parent.width
        items: (sheet.figures.stats || []).map(s => [s.label, s.value, sheet.tone(s.tone)])
    }
    Text {
        objectName: "sheetNote"
        visible: text !== ""
        width: parent.width
        wrapMode: Text.WordWrap
        text: sheet.figures.note || ""
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.hint
    }
    Rectangle {
        objectName: "sellPanel"
        visible: sheet.figures.sellPanel === true
        width: parent.width
        height: visible ? panel.implicitHeight + 24 : 0
        radius: 12
        color: Theme.subtle
        Column {
            id: panel
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
            Item {
                width: parent.width
                height: Math.max(sellTitle.implicitHeight, payout.implicitHeight)
                Text {
                    id: sellTitle
                    text: "Sell"
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13)
                    font.weight: Font.Medium
                    color: Theme.text
                    anchors.verticalCenter: parent.verticalCenter
                }
                Row {
                    id: payout
                    objectName: "payoutChoice"
                    visible: sheet.figures.payoutChoice === true
                    spacing: 6
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        text: "Get"
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12)
                        color: Theme.hint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Segmented {
                        objectName: "payoutSwitch"
                        options: [[true, "USDC"], [false, "SOL"]]
                        selection: sheet.toUSDC
                        onSelectionChanged: if (selection !== sheet.toUSDC) sheet.payoutChosen(selection)
                    }
                }
            }
            Row {
                id: buttons
                objectName: "sellButtons"
                width: parent.width
                spacing: 8
                enabled: sheet.figures.frozen !== true
                Repeater {
                    model: [["25%", 25], ["50%", 50], ["100%", 100]]
                    TradeSmallButton {
                        required property var modelData
                        objectName: "sell" + modelData[1]
                        width: (buttons.width - 16) / 3
                        text: modelData[0]
                        kind: "plain"
                        buttonHeight: 34
                        onClicked: sheet.sellAsked(modelData[1])
                    }
                }
            }
            Text {
                objectName: "sellLine"
                width: parent.width
                wrapMode: Text.WordWrap
                text: sheet.figures.sellLine || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(sheet.figures.sellTone === "red" ? 12.5 : 12)
                color: sheet.figures.sellTone === "red" ? Theme.red : Theme.hint
            }
        }
    }
    Item {
        width: parent.width
        height: Math.max(mintLabel.implicitHeight, mint.implicitHeight)
        Text {
            id: mintLabel
            text: "Mint"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        AddressText {
            id: mint
            objectName: "sheetMint"
            anchors.right: parent.right
            anchors.verticalCenter: mintLabel.verticalCenter
            width: Math.min(implicitWidth, parent.width - mintLabel.implicitWidth - 12)
            value: sheet.figures.mint || ""
            font.pointSize: Theme.pt(13)
        }
    }
    WideButton {
        id: explorer
        objectName: "explorerButton"
        visible: (sheet.figures.explorer || "") !== ""
        width: parent.width
        kind: "plain"
        text: "View on Solscan"
        onClicked: sheet.explorerAsked()
        contentItem: Item {
            implicitHeight: 42
            Row {
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    name: "arrow.up.right.square"
                    size: 14
                    color: Theme.text
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: explorer.text
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: Theme.text
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
