import QtQuick
import Brisel

// The order ticket: order type, side, the limit price (limit orders), margin and leverage, the
// minimum-order notice, take profit and stop loss, the summary (size, the result at the
// protections, the estimated liquidation) and the high-leverage warning. Every figure is a value
// the terminal's state works out; every control hands its change back as an intent.
Column {
    id: ticket
    property string type: "Market"
    property string side: "long"
    property string limitText: ""
    property string limitPlaceholder: ""
    property real margin: 500
    property real marginTop: 5000
    property bool marginContinuous: true
    property real lev: 3
    property real levCap: 10
    property bool levContinuous: false
    // "" while not shown.
    property string notice: ""
    property string warning: ""
    property string tpText: ""
    property string slText: ""
    property string sizeText: ""
    property string tpMove: ""
    property string slMove: ""
    property string liqText: ""
    signal typeChosen(string type)
    signal sideChosen(string side)
    signal limitEdited(string text)
    signal marginChosen(real value)
    signal levChosen(real value)
    signal tpEdited(string text)
    signal slEdited(string text)

    spacing: 14
    TradeWideSegmented {
        objectName: "orderType"
        width: ticket.width
        options: ["Market", "Limit"]
        selection: ticket.type
        onChosen: (option) => ticket.typeChosen(option)
    }
    Row {
        width: ticket.width
        spacing: 6
        TradeSideButton {
            objectName: "longButton"
            width: (ticket.width - 6) / 2
            title: "Long"
            tone: Theme.green
            selected: ticket.side === "long"
            onClicked: ticket.sideChosen("long")
        }
        TradeSideButton {
            objectName: "shortButton"
            width: (ticket.width - 6) / 2
            title: "Short"
            tone: Theme.red
            selected: ticket.side === "short"
            onClicked: ticket.sideChosen("short")
        }
    }
    TradeTicketField {
        visible: ticket.type === "Limit"
        width: ticket.width
        title: "Limit price"
        tone: Theme.muted
        fieldName: "limitField"
        text: ticket.limitText
        placeholder: ticket.limitPlaceholder
        onEdited: (text) => ticket.limitEdited(text)
    }
    TradeSliderRow {
        objectName: "marginRow"
        width: ticket.width
        title: "Margin"
        prefix: "$"
        value: ticket.margin
        from: 5
        to: ticket.marginTop
        continuous: ticket.marginContinuous
        onValueChosen: (v) => ticket.marginChosen(v)
    }
    TradeSliderRow {
        objectName: "leverageRow"
        width: ticket.width
        title: "Leverage"
        suffix: "x"
        value: ticket.lev
        from: 1
        to: ticket.levCap
        continuous: ticket.levContinuous
        onValueChosen: (v) => ticket.levChosen(v)
    }
    Text {
        objectName: "minimumNotice"
        visible: text.length > 0
        width: ticket.width
        text: ticket.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12)
        color: Theme.amber
    }
    Row {
        width: ticket.width
        spacing: 12
        TradeTicketField {
            width: (ticket.width - 12) / 2
            title: "Take profit"
            tone: Theme.green
            fieldName: "tpField"
            text: ticket.tpText
            onEdited: (text) => ticket.tpEdited(text)
        }
        TradeTicketField {
            width: (ticket.width - 12) / 2
            title: "Stop loss"
            tone: Theme.red
            fieldName: "slField"
            text: ticket.slText
            onEdited: (text) => ticket.slEdited(text)
        }
    }
    TradeTicketSummary {
        width: ticket.width
        size: ticket.sizeText
        tp: ticket.tpMove
        sl: ticket.slMove
        liquidation: ticket.liqText
    }
    Rectangle {
        objectName: "leverageWarning"
        visible: warningText.text.length > 0
        width: ticket.width
        height: warningRow.implicitHeight + 20
        radius: 10
        color: TradeColor.amberSoft
        Row {
            id: warningRow
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 10
            Icon { y: 1; name: "exclamationmark.triangle"; size: 13; color: Theme.amber }
            Text {
                id: warningText
                width: parent.width - 13 - 10
                text: ticket.warning
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pointSize: Theme.pt(13)
                color: Theme.text
            }
        }
    }
}
