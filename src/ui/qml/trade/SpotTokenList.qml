import QtQuick
import QtQuick.Controls.Basic as C
import Brisel

// The left column of the spot and memes screens: the search field, the holdings strip, a status line
// while the tokens load, fail or match nothing, the token rows, a second status line while the rest
// of Solana is searched, and the footnote naming the source and how fresh its prices are. Values come
// from the screen's state; edits and taps go back as signals.
Column {
    id: list
    property string placeholder
    property string search
    property var chips: []
    property var lead: ({})
    property var rows: []
    property var trail: ({})
    property string footnote
    readonly property bool searching: field.activeFocus
    signal edited(string text)
    signal chosen(string mint)
    signal chipChosen(string mint)
    signal retried(string which)

    spacing: 0

    Item {
        width: list.width
        height: 46
        Rectangle {
            objectName: "searchBox"
            width: parent.width
            height: 36
            radius: 10
            color: Theme.hover
            border.width: 1
            border.color: list.searching ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.25) : "transparent"
            Row {
                x: 12
                width: parent.width - 24
                height: parent.height
                spacing: 8
                Icon {
                    name: "magnifyingglass"
                    size: 13
                    color: Theme.faint
                    anchors.verticalCenter: parent.verticalCenter
                }
                C.TextField {
                    id: field
                    objectName: "searchField"
                    width: parent.width - 13 - 8 - (clear.visible ? clear.width + 8 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    text: list.search
                    placeholderText: list.placeholder
                    placeholderTextColor: Theme.faint
                    font.pointSize: Theme.pt(14)
                    color: Theme.text
                    background: null
                    padding: 0
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextEdited: list.edited(text)
                }
                C.AbstractButton {
                    id: clear
                    objectName: "clearSearch"
                    visible: list.search !== ""
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.name: qsTr("Clear search")
                    contentItem: Icon { name: "xmark.circle.fill"; size: 14; color: Theme.faint }
                    background: null
                    onClicked: list.edited("")
                }
            }
        }
    }
    SpotHoldingsStrip {
        objectName: "holdingsStrip"
        visible: list.chips.length > 0
        width: list.width
        chips: list.chips
        onChosen: (mint) => list.chipChosen(mint)
    }
    MarketStatus {
        objectName: "leadStatus"
        visible: list.lead.kind !== undefined
        width: list.width
        kind: list.lead.kind || "loading"
        text: list.lead.text || ""
        retryable: (list.lead.retry || "") !== ""
        onRetry: list.retried(list.lead.retry)
    }
    TradeRows {
        objectName: "tokenRows"
        visible: list.rows.length > 0
        width: list.width
        model: list.rows
        row: Component {
            SpotTokenRow {
                width: parent ? parent.width : 0
                row: element
                onChosen: (mint) => list.chosen(mint)
            }
        }
    }
    MarketStatus {
        objectName: "trailStatus"
        visible: list.trail.kind !== undefined
        width: list.width
        kind: list.trail.kind || "loading"
        text: list.trail.text || ""
        retryable: (list.trail.retry || "") !== ""
        onRetry: list.retried(list.trail.retry)
    }
    Item {
        visible: list.footnote !== ""
        width: list.width
        height: visible ? note.implicitHeight + 8 : 0
        MarketSource {
            id: note
            objectName: "footnote"
            y: 8
            width: parent.width
            wrapMode: Text.WordWrap
            text: list.footnote
        }
    }
}
