import QtQuick
import Brisel

// What the order amounts to: its size, the result at take profit (green) and stop loss (red), and
// the estimated liquidation price, in the trade kit's summary box.
Rectangle {
    id: summary
    property string size
    property string tp
    property string sl
    property string liquidation

    implicitHeight: column.implicitHeight + 12
    radius: 12
    color: Theme.subtle
    border.width: 1
    border.color: Theme.border
    Column {
        id: column
        x: 14
        y: 6
        width: summary.width - 28
        Repeater {
            model: [["Size", summary.size], ["At TP / SL", ""], ["Liquidation, est.", summary.liquidation]]
            Item {
                required property var modelData
                required property int index
                width: column.width
                implicitHeight: label.implicitHeight + 12
                Text {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData[0]
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13)
                    color: Theme.muted
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: index === 1 ? "tpMove" : "summaryValue"
                        text: index === 1 ? summary.tp : modelData[1]
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(13)
                        color: index === 1 ? Theme.green : Theme.text
                    }
                    Text {
                        visible: index === 1
                        text: " / "
                        font.pointSize: Theme.pt(13)
                        color: Theme.text
                    }
                    Text {
                        objectName: "slMove"
                        visible: index === 1
                        text: summary.sl
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(13)
                        color: Theme.red
                    }
                }
            }
        }
    }
}
