import QtQuick
import Brisel

// The order ticket: order type, side, the limit price (limit orders), margin and leverage, the
// minimum-order notice, take profit and stop loss, the summary (size, the result at the
// protections, the estimated liquidation) and the high-leverage warning. Every figure comes from
// the terminal's state; every control hands its change back to it.
Column {
    id: ticket
    property TradeTerminalState state: null

    spacing: 14
    TradeWideSegmented {
        objectName: "orderType"
        width: ticket.width
        options: ["Market", "Limit"]
        selection: ticket.state ? ticket.state.type : "Market"
        onChosen: (option) => ticket.state.type = option
    }
    Row {
        width: ticket.width
        spacing: 6
        TradeSideButton {
            objectName: "longButton"
            width: (ticket.width - 6) / 2
            title: "Long"
            tone: Theme.green
            selected: ticket.state !== null && ticket.state.side === "long"
            onClicked: ticket.state.chooseSide("long")
        }
        TradeSideButton {
            objectName: "shortButton"
            width: (ticket.width - 6) / 2
            title: "Short"
            tone: Theme.red
            selected: ticket.state !== null && ticket.state.side === "short"
            onClicked: ticket.state.chooseSide("short")
        }
    }
    TradeTicketField {
        visible: ticket.state !== null && ticket.state.type === "Limit"
        width: ticket.width
        title: "Limit price"
        tone: Theme.muted
        fieldName: "limitField"
        text: ticket.state ? ticket.state.limitText : ""
        placeholder: ticket.state ? ticket.state.limitPlaceholder : ""
        onEdited: (text) => ticket.state.limitText = text
    }
    TradeSliderRow {
        objectName: "marginRow"
        width: ticket.width
        title: "Margin"
        prefix: "$"
        value: ticket.state ? ticket.state.margin : 500
        from: 5
        to: ticket.state ? ticket.state.marginTop : 5000
        continuous: ticket.state ? ticket.state.marginContinuous : true
        onValueChosen: (v) => ticket.state.margin = v
    }
    TradeSliderRow {
        objectName: "leverageRow"
        width: ticket.width
        title: "Leverage"
        suffix: "x"
        value: ticket.state ? ticket.state.lev : 3
        from: 1
        to: ticket.state ? ticket.state.levCap : 10
        continuous: ticket.state ? ticket.state.levContinuous : false
        onValueChosen: (v) => ticket.state.lev = v
    }
    Text {
        objectName: "minimumNotice"
        visible: text.length > 0
        width: ticket.width
        text: ticket.state ? ticket.state.notice : ""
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
            text: ticket.state ? ticket.state.tpText : ""
            onEdited: (text) => ticket.state.tpText = text
        }
        TradeTicketField {
            width: (ticket.width - 12) / 2
            title: "Stop loss"
            tone: Theme.red
            fieldName: "slField"
            text: ticket.state ? ticket.state.slText : ""
            onEdited: (text) => ticket.state.slText = text
        }
    }
    TradeTicketSummary {
        width: ticket.width
        size: ticket.state ? ticket.state.sizeText : ""
        tp: ticket.state ? ticket.state.tpMove : ""
        sl: ticket.state ? ticket.state.slMove : ""
        liquidation: ticket.state ? ticket.state.liqText : ""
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
                text: ticket.state ? ticket.state.warning : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pointSize: Theme.pt(13)
                color: Theme.text
            }
        }
    }
}
