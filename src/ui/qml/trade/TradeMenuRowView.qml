import QtQuick
import QtQuick.Templates as T
import Brisel

// One row of the market menu (or, with `head`, its column titles): the market with its logo and,
// for a builder-dex market, the dex's tag; then price, 24-hour change and funding in fixed columns.
// The current market and a row under the pointer or pressed take the hover fill.
T.AbstractButton {
    id: row
    property bool head: false
    property string coin
    property string sym
    property string tag
    property string logoKey
    property string price
    property string change
    property string changeTone: "green"
    property string funding
    property bool current: false

    enabled: !head
    hoverEnabled: !head
    focusPolicy: Qt.TabFocus
    implicitHeight: cells.implicitHeight + 14
    background: Rectangle {
        radius: 8
        color: !row.head && (row.current || row.hovered || row.down) ? Theme.hover : "transparent"
    }
    contentItem: Item {
        Row {
            id: cells
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            readonly property real fontSize: row.head ? 12 : 13
            Row {
                width: cells.width - 82 - 56 - 62 - 3 * 8
                spacing: 8
                MarketLogo {
                    visible: !row.head
                    anchors.verticalCenter: parent.verticalCenter
                    key: row.logoKey
                    name: row.sym
                    size: 18
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.sym
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(cells.fontSize)
                    color: row.head ? Theme.hint : Theme.text
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "dexTag"
                    visible: row.tag.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.tag
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(11.5)
                    color: Theme.hint
                }
            }
            Text {
                width: 82
                horizontalAlignment: Text.AlignRight
                text: row.price
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(cells.fontSize)
                color: row.head ? Theme.hint : Theme.text
                maximumLineCount: 1
            }
            Text {
                width: 56
                horizontalAlignment: Text.AlignRight
                text: row.change
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(cells.fontSize)
                color: row.head ? Theme.hint : Theme.tone(row.changeTone)
                maximumLineCount: 1
            }
            Text {
                width: 62
                horizontalAlignment: Text.AlignRight
                text: row.funding
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(cells.fontSize)
                color: row.head ? Theme.hint : Theme.muted
                maximumLineCount: 1
            }
        }
    }
    FocusRing {}
}
