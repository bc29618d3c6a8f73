import QtQuick
import Brisel

// One entry of the catalogue sheet: its logo, name and subtitle, its figure when it has one, and a
// chevron. `metric` empty: no figure; `logoKey` empty: the logo follows the name.
TradeRowButton {
    id: row
    required property string name
    required property string sub
    required property string metric
    required property string logoKey

    Accessible.name: name
    contentItem: Item {
        implicitWidth: line.implicitWidth
        implicitHeight: line.implicitHeight + 20
        Row {
            id: line
            y: 10
            width: parent.width
            spacing: 12
            MarketLogo {
                id: logo
                anchors.verticalCenter: parent.verticalCenter
                key: row.logoKey
                name: row.name
                size: 30
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: line.width - logo.width - line.spacing * (figure.visible ? 3 : 2) - (figure.visible ? figure.width : 0) - chevron.width
                spacing: 2
                Text {
                    width: parent.width
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Text {
                    width: parent.width
                    text: row.sub
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted
                }
            }
            Text {
                id: figure
                objectName: "exploreMetric"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.metric !== ""
                text: row.metric
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
            Icon {
                id: chevron
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: 11
                color: Theme.faint
            }
        }
    }
}
