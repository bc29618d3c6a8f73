import QtQuick
import Brisel

// A dapp's total value locked ("TVL $1.2B") and its 7-day change (green from 0 up, red below), 4
// apart; nothing without a TVL. The TVL part takes the caller's colour and size.
Row {
    id: tvl
    property string tvl
    property string change
    property bool up: true
    property real size: 12.5
    property color tint: Theme.hint

    visible: tvl.tvl.length > 0
    spacing: 4
    Text {
        objectName: "tvlText"
        text: tvl.tvl
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(tvl.size)
        color: tvl.tint
    }
    Text {
        objectName: "changeText"
        visible: tvl.change.length > 0
        text: tvl.change
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(tvl.size)
        color: tvl.up ? Theme.green : Theme.red
    }
}
