import QtQuick
import Brisel

// The top of the terminal: the market picker and the six figures of the market, in one row when
// `wide`, else the picker above a grid of three columns; a rule along the bottom. The picker's
// menu shows `menuRows` for `menuQuery` and hands back the search and the chosen market.
Item {
    id: header
    property bool wide: true
    property string sym
    property bool logoKnown: false
    property var stats: []
    property bool open: false
    property var menuRows: []
    property string menuState
    property string menuFailedText: "Couldn't reach Hyperliquid"
    property string menuPlaceholder
    property string menuQuery
    signal toggled()
    signal dismissed()
    signal queryEdited(string query)
    signal picked(string coin)

    implicitHeight: content.implicitHeight + 14 + 1
    Loader {
        id: content
        width: parent.width
        sourceComponent: header.wide ? oneRow : stacked
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }

    Component {
        id: picker
        TradeMarketPicker {
            sym: header.sym
            logoKnown: header.logoKnown
            open: header.open
            rows: header.menuRows
            status: header.menuState
            failedText: header.menuFailedText
            placeholder: header.menuPlaceholder
            query: header.menuQuery
            onToggled: header.toggled()
            onDismissed: header.dismissed()
            onQueryEdited: (q) => header.queryEdited(q)
            onPicked: (coin) => header.picked(coin)
        }
    }
    Component {
        id: oneRow
        Row {
            objectName: "headerRow"
            spacing: 22
            Loader { sourceComponent: picker }
            Repeater {
                model: header.stats
                TradeStat {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    label: modelData.label
                    value: modelData.value
                    tone: modelData.tone
                }
            }
        }
    }
    Component {
        id: stacked
        Column {
            objectName: "headerStacked"
            spacing: 12
            Loader { sourceComponent: picker }
            Grid {
                width: header.width
                columns: 3
                columnSpacing: 10
                rowSpacing: 10
                Repeater {
                    model: header.stats
                    TradeStat {
                        required property var modelData
                        width: Math.max(10, (header.width - 20) / 3)
                        label: modelData.label
                        value: modelData.value
                        tone: modelData.tone
                    }
                }
            }
        }
    }
}
