import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The market menu: a search field (focused when the menu opens) over the column titles and the
// listed markets, with the current one marked; the feed's state or "No markets" under an empty
// list. Return picks the first row. The rows and status for the search are worked out by the
// terminal's state from the search handed back through queryEdited.
Column {
    id: menu
    // Presented in a sheet rather than a popup; the terminal always uses the popup.
    property bool sheet: false
    property var rows: []
    // "" (the rows alone), "loading", "failed" or "none".
    property string status
    property string failedText: "Couldn't reach Hyperliquid"
    property string placeholder
    property string query
    signal queryEdited(string query)
    signal picked(string coin)

    width: 380
    padding: 6
    Row {
        width: menu.width - 12
        leftPadding: 10
        rightPadding: 10
        topPadding: 9
        bottomPadding: 9
        spacing: 8
        Icon { anchors.verticalCenter: parent.verticalCenter; name: "magnifyingglass"; size: 13; color: Theme.muted }
        T.TextField {
            id: search
            objectName: "marketSearch"
            width: parent.width - 20 - 13 - 8
            implicitHeight: contentHeight
            focus: true
            padding: 0
            font.pointSize: Theme.pt(13.5)
            color: Theme.text
            text: menu.query
            placeholderText: menu.placeholder
            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: search.length === 0 && search.preeditText.length === 0
                text: search.placeholderText
                textFormat: Text.PlainText
                font: search.font
                color: Theme.faint
            }
            inputMethodHints: Qt.ImhNoPredictiveText
            Component.onCompleted: forceActiveFocus()
            onTextEdited: menu.queryEdited(text)
            onAccepted: if (menu.rows.length > 0) menu.picked(menu.rows[0].coin)
        }
    }
    Rectangle { width: menu.width - 12; height: 1; color: Theme.border }
    Item { width: 1; height: 4 }
    TradeMenuRowView {
        width: menu.width - 12
        head: true
        sym: "Market"
        price: "Price"
        change: "24h"
        funding: "Funding"
    }
    ListView {
        id: list
        objectName: "marketRows"
        width: menu.width - 12
        height: Math.min(360, contentHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: menu.rows
        ScrollIndicator.vertical: ScrollIndicator { visible: list.contentHeight > list.height }
        delegate: TradeMenuRowView {
            required property var modelData
            width: list.width
            coin: modelData.coin
            sym: modelData.sym
            tag: modelData.tag
            logoKey: modelData.logoKey
            price: modelData.price
            change: modelData.change
            changeTone: modelData.changeTone
            funding: modelData.funding
            current: modelData.current
            onClicked: menu.picked(modelData.coin)
        }
    }
    MarketStatus {
        objectName: "menuStatus"
        visible: menu.status === "loading" || menu.status === "failed"
        x: 10
        kind: menu.status === "failed" ? "failed" : "loading"
        text: kind === "failed" ? menu.failedText : "Loading markets"
    }
    Text {
        objectName: "noMarkets"
        visible: menu.status === "none"
        leftPadding: 16
        topPadding: 16
        bottomPadding: 16
        text: "No markets"
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13)
        color: Theme.muted
    }
}
