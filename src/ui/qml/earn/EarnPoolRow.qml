import QtQuick
import Brisel

// One yield pool of a list: the project's icon, its title and network with the TVL, the APY and a
// chevron; a click opens the detail under it (indented from 600 points wide) and closes it again.
Column {
    id: row
    property AppRoot app: null
    property string poolID
    readonly property alias state: pool
    spacing: 0

    EarnPoolState {
        id: pool
        yields: row.app ? row.app.yields : null
        poolID: row.poolID
    }

    TradeRowButton {
        id: head
        objectName: "poolRowHead"
        width: row.width
        Accessible.name: pool.title
        Accessible.description: pool.open ? "Expanded" : "Collapsed"
        onClicked: pool.open = !pool.open
        contentItem: Item {
            implicitHeight: line.implicitHeight + 24
            Row {
                id: line
                y: 12
                width: parent.width
                spacing: 12
                MarketLogo {
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "poolLogo"
                    key: pool.logo
                    name: pool.name
                    remote: pool.remoteIcon
                    size: 32
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: line.width - 32 - apy.implicitWidth - 12 - 36 - 8
                    spacing: 2
                    Text {
                        width: parent.width
                        text: pool.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pointSize: Theme.pt(14)
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                    Text {
                        objectName: "poolSubtitle"
                        width: parent.width
                        text: pool.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pointSize: Theme.pt(12.5)
                        color: Theme.muted
                    }
                }
                Text {
                    id: apy
                    anchors.verticalCenter: parent.verticalCenter
                    text: pool.apyText
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    size: 12
                    font.weight: Font.DemiBold
                    color: Theme.faint
                    rotation: pool.open ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: Motion.duration(0.32); easing.type: Easing.OutCubic } }
                }
            }
        }
    }
    Loader {
        objectName: "poolDetail"
        active: pool.open
        visible: active
        x: row.width >= 600 ? 44 : 0
        width: row.width - x
        sourceComponent: EarnPoolDetail {
            topPadding: 2
            bottomPadding: 18
            state: pool
            onDepositAsked: row.app.earn.depositPool(row.poolID)
            onOpenAsked: row.app.earn.openSite(pool.siteURL)
            onAskAsked: row.app.earn.ask(pool.question)
        }
    }
}
