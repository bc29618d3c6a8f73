import QtQuick
import Brisel

// The Solana tokens the wallet holds, from plain values: the head (a status line, the empty-wallet
// block, or "Worth" with the total and the refresh button), the rows with a price, the toggle and
// rows of the tokens without one, and the source note. `head` is {view: "status", kind, text, retry},
// {view: "empty", icon, title, note} or {view: "total", total}; rows are SpotHoldingRow's values.
// Intents: refreshAsked() (the refresh button and Retry), toggled(), chosen(mint).
Column {
    id: list
    property var head: ({})
    property var priced: []
    property var unpriced: []
    property bool showUnpriced: false
    property string toggleText: ""
    property string sourceNote: ""
    property bool reduceMotion: false
    signal refreshAsked()
    signal toggled()
    signal chosen(string mint)

    spacing: 0

    MarketStatus {
        objectName: "holdingsStatus"
        visible: list.head.view === "status"
        width: list.width
        kind: list.head.kind || "loading"
        text: list.head.text || ""
        retryable: list.head.retry === true
        onRetry: list.refreshAsked()
    }
    TradeEmpty {
        objectName: "holdingsEmpty"
        visible: list.head.view === "empty"
        width: list.width
        icon: list.head.icon || ""
        title: list.head.title || ""
        note: list.head.note || ""
    }
    Item {
        objectName: "holdingsHeader"
        visible: list.head.view === "total"
        width: list.width
        height: visible ? 30 : 0
        Row {
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -1
            Text {
                text: "Worth"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                anchors.baseline: total.baseline
            }
            Text {
                id: total
                objectName: "holdingsTotal"
                text: list.head.total || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13)
                font.weight: Font.Medium
                color: Theme.text
            }
        }
        PressStyle {
            objectName: "holdingsRefresh"
            width: 28
            height: 28
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Refresh Solana tokens"
            onClicked: list.refreshAsked()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "arrow.clockwise"
                    size: 12
                    color: Theme.muted
                }
            }
        }
    }
    TradeRows {
        objectName: "pricedRows"
        width: list.width
        model: list.priced
        row: SpotHoldingRow {
            holding: element
            onChosen: (mint) => list.chosen(mint)
        }
    }
    PressStyle {
        id: toggle
        objectName: "unpricedToggle"
        visible: list.unpriced.length > 0
        pressedScale: 1
        width: list.width
        Accessible.name: list.toggleText
        onClicked: list.toggled()
        contentItem: Item {
            implicitHeight: toggleRow.implicitHeight + 20
            Row {
                id: toggleRow
                y: 10
                spacing: 6
                Text {
                    objectName: "toggleText"
                    text: list.toggleText
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted
                    anchors.verticalCenter: parent.verticalCenter
                }
                Icon {
                    name: "chevron.down"
                    size: 10
                    color: Theme.muted
                    rotation: list.showUnpriced ? 180 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    Behavior on rotation { enabled: !list.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) } }
                }
            }
        }
    }
    TradeRows {
        objectName: "unpricedRows"
        width: list.width
        visible: opacity > 0
        opacity: list.showUnpriced && list.unpriced.length > 0 ? 1 : 0
        height: list.showUnpriced ? implicitHeight : 0
        Behavior on opacity { enabled: !list.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) } }
        model: list.showUnpriced ? list.unpriced : []
        row: SpotHoldingRow {
            holding: element
            onChosen: (mint) => list.chosen(mint)
        }
    }
    MarketSource {
        objectName: "holdingsSource"
        visible: list.sourceNote !== ""
        width: list.width
        topPadding: 8
        wrapMode: Text.WordWrap
        text: list.sourceNote
    }
}
