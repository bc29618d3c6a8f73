import QtQuick
import Brisel

// The activity list from plain values: the header (count, refresh control, network filter), the
// status in place of rows, the rows with hairlines between them, the failure note with its retry and
// the source note. `rows` is a list model with the activity rows' roles. It asks its owner to
// refresh (the control and the retry alike), to choose a network and to open a row.
Column {
    id: list
    property var rows: null
    property string countText
    property string status      // "loading", "empty" or ""
    property string statusText
    property string failureText
    property string sourceNote
    property bool refreshEnabled: true
    property string chainID: ""
    // The page that scrolls the list; the nearest one up the parents unless given. Only the rows
    // within reach of its visible part are made, so a long list costs what shows.
    property alias viewport: rowsList.viewport
    signal refreshAsked()
    signal chainChosen(string chainID)
    signal open(string itemID)

    spacing: 6

    // Opens the network filter's menu (the gallery's picture of it).
    function openFilter() { filter.menu.popup(filter.width - filter.menu.width, filter.height + 4) }

    Item {
        width: list.width
        height: 30
        Text {
            objectName: "activityCount"
            anchors.verticalCenter: parent.verticalCenter
            text: list.countText
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            PressStyle {
                objectName: "refreshActivity"
                width: 26
                height: 26
                enabled: list.refreshEnabled
                opacity: enabled ? 1 : 0.45
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: qsTr("Refresh activity")
                contentItem: Icon { name: "arrow.clockwise"; size: 12; color: Theme.muted }
                onClicked: list.refreshAsked()
            }
            ChainFilter {
                id: filter
                objectName: "activityFilter"
                chainID: list.chainID
                anchors.verticalCenter: parent.verticalCenter
                onChosen: (id) => list.chainChosen(id)
            }
        }
    }
    MarketStatus {
        objectName: "activityLoading"
        visible: list.status === "loading"
        width: list.width
        kind: "loading"
        text: list.statusText
    }
    EmptyNote {
        objectName: "activityEmpty"
        visible: list.status === "empty"
        width: list.width
        text: list.statusText
    }
    WindowedList {
        id: rowsList
        width: list.width
        model: list.rows
        delegate: Column {
            id: entry
            required property int index
            required property string itemID
            required property string what
            required property string detailLine
            required property string amountText
            required property string symbol
            required property string badge
            required property string status
            required property bool incoming
            required property bool statusFailed
            width: rowsList.width
            // A row kept for reuse is hidden until it shows another item.
            ListView.onPooled: visible = false
            ListView.onReused: visible = true
            ActivityRow {
                objectName: "activityRow"
                width: entry.width
                what: entry.what
                detailLine: entry.detailLine
                amountText: entry.amountText
                symbol: entry.symbol
                badge: entry.badge
                status: entry.status
                incoming: entry.incoming
                statusFailed: entry.statusFailed
                onTapped: list.open(entry.itemID)
            }
            Hairline { width: entry.width; visible: entry.index < rowsList.count - 1 }
        }
    }
    MarketStatus {
        objectName: "activityFailure"
        visible: list.failureText.length > 0
        width: list.width
        kind: "failed"
        text: list.failureText
        retryable: true
        onRetry: list.refreshAsked()
    }
    MarketSource {
        objectName: "activitySource"
        visible: list.sourceNote.length > 0
        topPadding: 8
        width: list.width
        wrapMode: Text.Wrap
        text: list.sourceNote
    }
}
