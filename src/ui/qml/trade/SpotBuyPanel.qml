import QtQuick
import Brisel

// The buy panel of one Solana token: the header, what is paid (with its quick amounts), what the
// quote gives, the audit's warnings and refusal, "Swap", the funding row, the route footnote and
// the position card. Every rule behind it is the screen state's; this only lays it out.
Column {
    id: panel
    property var selected: ({})
    property var panel: ({})
    property var card: ({})
    property string quoteError
    property bool quoting: false
    property bool payUSDC: true
    property string amtText
    property bool sellUSDC: true
    signal amountEdited(string text)
    signal payChosen(bool usdc)
    signal quickChosen(real fraction)
    signal swapPressed()
    signal addFundsPressed()
    signal sellPressed(int percent)
    signal sellForChosen(bool usdc)

    spacing: 10

    Row {
        spacing: 10
        MarketLogo {
            key: panel.selected.logoKey || ""
            name: panel.selected.symbol || ""
            remote: panel.selected.icon || ""
            size: 34
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Row {
                spacing: 6
                Text {
                    objectName: "panelSymbol"
                    text: "Buy " + (panel.selected.symbol || "")
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(16)
                    font.weight: Font.DemiBold
                    color: Theme.text
                    anchors.verticalCenter: parent.verticalCenter
                }
                SpotTag {
                    objectName: "unverifiedTag"
                    visible: panel.panel.unverified === true
                    text: "Unverified"
                    serious: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                text: panel.selected.name || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                elide: Text.ElideRight
                width: Math.min(implicitWidth, panel.width - 44)
            }
        }
    }
    SpotPayBox {
        width: panel.width
        available: panel.panel.available || ""
        usd: panel.panel.usd || ""
        payUSDC: panel.payUSDC
        amtText: panel.amtText
        onAmountEdited: (text) => panel.amountEdited(text)
        onPayChosen: (usdc) => panel.payChosen(usdc)
        onQuickChosen: (fraction) => panel.quickChosen(fraction)
    }
    Rectangle {
        width: panel.width
        height: quoteColumn.implicitHeight + 24
        radius: 12
        color: Theme.subtle
        Column {
            id: quoteColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 4
            Text {
                text: "You get, about"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Row {
                spacing: 8
                Spinner { visible: panel.quoting; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "quoteAmount"
                    text: panel.panel.amount || "\u2014"
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(22)
                    font.weight: Font.DemiBold
                    color: panel.panel.quoted ? Theme.text : Theme.faint
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                objectName: "quoteDetail"
                visible: panel.panel.quoted === true
                width: parent.width
                wrapMode: Text.WordWrap
                text: panel.panel.detail || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: panel.panel.tone === "red" ? Theme.red : panel.panel.tone === "amber" ? Theme.amber : Theme.faint
            }
        }
    }
    Text {
        objectName: "quoteError"
        visible: panel.quoteError !== ""
        width: panel.width
        wrapMode: Text.WordWrap
        text: panel.quoteError
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
    Rectangle {
        objectName: "warnings"
        visible: (panel.panel.warnings || []).length > 0
        width: panel.width
        height: warningColumn.implicitHeight + 20
        radius: 10
        color: Qt.rgba(Theme.amber.r, Theme.amber.g, Theme.amber.b, 0.08)
        Column {
            id: warningColumn
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 5
            Repeater {
                model: panel.panel.warnings || []
                Row {
                    required property string modelData
                    spacing: 6
                    Icon { y: 1; name: "exclamationmark.triangle.fill"; size: 12; color: Theme.amber }
                    Text {
                        objectName: "warning"
                        width: warningColumn.width - 18
                        wrapMode: Text.WordWrap
                        text: modelData
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12)
                        color: Theme.amber
                    }
                }
            }
        }
    }
    Text {
        objectName: "refusal"
        visible: (panel.panel.refusal || "") !== ""
        width: panel.width
        wrapMode: Text.WordWrap
        text: panel.panel.refusal || ""
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        font.weight: Font.Medium
        color: Theme.red
    }
    TradeBlockButton {
        objectName: "swapButton"
        width: panel.width
        text: "Swap"
        color: Theme.text
        enabled: panel.panel.disabled === false
        onClicked: panel.swapPressed()
    }
    Row {
        objectName: "fundingRow"
        visible: (panel.panel.funding || "") !== ""
        spacing: 8
        Text {
            objectName: "fundingNote"
            width: panel.width - addFunds.width - 8
            wrapMode: Text.WordWrap
            text: panel.panel.funding || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            anchors.verticalCenter: parent.verticalCenter
        }
        TradeSmallButton {
            id: addFunds
            objectName: "addFunds"
            text: "Add funds"
            kind: "plain"
            buttonHeight: 28
            anchors.verticalCenter: parent.verticalCenter
            onClicked: panel.addFundsPressed()
        }
    }
    Text {
        objectName: "routeFootnote"
        width: panel.width
        wrapMode: Text.WordWrap
        text: panel.panel.footnote || ""
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12)
        color: Theme.hint
    }
    SpotPositionCard {
        objectName: "positionCard"
        visible: panel.card.amount !== undefined
        width: panel.width
        card: panel.card
        sellUSDC: panel.sellUSDC
        onSellPressed: (percent) => panel.sellPressed(percent)
        onSellForChosen: (usdc) => panel.sellForChosen(usdc)
    }
}
