import QtQuick
import Brisel

// The Explore tab's DeFi pools: an asset filter and the network menu, the status row the feed calls
// for, one expandable pool row per pool (the first 30, largest first) and where the numbers come
// from. The feed is refreshed every 600 s while the list shows (the feed decides whether that
// reaches the network).
Column {
    id: list
    property AppRoot app: null
    readonly property alias state: defi
    spacing: 0

    EarnDeFiState {
        id: defi
        yields: list.app ? list.app.yields : null
    }
    MarketPoll {
        seconds: 600
        pollId: 0
        active: list.visible
        onDue: defi.poll()
    }

    Item {
        width: list.width
        height: controls.height + 12
        Row {
            id: controls
            width: parent.width
            spacing: 10
            Segmented {
                id: filters
                objectName: "defiFilters"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, controls.width - networks.implicitWidth - controls.spacing)
                options: defi.filters
                selection: defi.filter
                onSelectionChanged: defi.filter = selection
            }
            Item {
                width: Math.max(0, controls.width - filters.width - networks.width - 2 * controls.spacing)
                height: 1
            }
            NetworkMenu {
                id: networks
                objectName: "defiNetworks"
                anchors.verticalCenter: parent.verticalCenter
                options: defi.networks
                selection: defi.chain
                label: defi.menuLabel
                title: defi.menuTitle
                onPicked: (value) => defi.chain = value
            }
        }
    }
    MarketStatus {
        objectName: "defiStatus"
        visible: defi.status.length > 0
        width: list.width
        kind: defi.status.length > 0 ? defi.status : "loading"
        text: defi.statusText
        retryable: defi.status === "failed"
        onRetry: defi.retry()
    }
    TradeRows {
        id: rows
        objectName: "defiRows"
        width: list.width
        model: defi.rows
        row: Component {
            EarnPoolRow {
                app: list.app
                poolID: element ? element.pool : ""
            }
        }
        // A new filter or network eases the list in.
        opacity: 1
        NumberAnimation on opacity { id: ease; from: 0.4; to: 1; duration: Motion.duration(0.3); running: false }
        Connections {
            target: defi
            function onFilterChanged() { ease.restart() }
            function onChainChanged() { ease.restart() }
        }
    }
    MarketSource {
        objectName: "defiSource"
        visible: defi.showsSource
        width: list.width
        wrapMode: Text.Wrap
        topPadding: 10
        text: defi.source
    }
}
