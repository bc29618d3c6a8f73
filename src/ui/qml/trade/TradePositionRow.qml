import QtQuick
import Brisel

// One open perp position: the market's logo, the symbol with its side and leverage over the size,
// entry and liquidation, then the profit over its return on margin (or the value without margin) in
// the row's colour, and a chevron. The whole row is the hit area of the button it sits in.
Item {
    id: row
    // {coin, sym, logoKey, side, sideTone, detail, pnl, tone, sub, subTone}
    property var position: ({})

    implicitHeight: Math.max(30, texts.implicitHeight, figures.implicitHeight) + 22

    MarketLogo {
        id: logo
        anchors.verticalCenter: parent.verticalCenter
        size: 30
        key: row.position.logoKey || ""
        name: row.position.coin || ""
    }
    Column {
        id: texts
        x: logo.width + 12
        width: Math.max(0, figures.x - 8 - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            spacing: 6
            Text {
                objectName: "positionSym"
                anchors.verticalCenter: parent.verticalCenter
                text: row.position.sym || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "positionSide"
                anchors.verticalCenter: parent.verticalCenter
                text: row.position.side || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                font.weight: Font.Medium
                color: Theme.tone(row.position.sideTone)
            }
        }
        Text {
            objectName: "positionDetail"
            width: parent.width
            height: implicitHeight
            text: row.position.detail || ""
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Theme.pt(12.5) * 0.85
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
    }
    Column {
        id: figures
        x: chevron.x - 12 - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "positionPnl"
            anchors.right: parent.right
            text: row.position.pnl || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(14)
            font.weight: Font.Medium
            color: Theme.tone(row.position.tone)
        }
        Text {
            objectName: "positionSub"
            anchors.right: parent.right
            text: row.position.sub || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12)
            color: Theme.tone(row.position.subTone)
        }
    }
    Icon {
        id: chevron
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 11
        font.weight: Font.DemiBold
        color: Theme.faint
    }
}
