import QtQuick
import Brisel

// One dapp as a line of the All tab: logo, name with the "New" badge, the subtitle (description and
// network; the description alone when compact), the TVL column (wide only) and the open buttons. Its
// context menu is the dapp's menu.
Item {
    id: row
    property ExploreState state: null
    property var dapp: ({})
    property bool compact: false
    property bool first: false

    width: parent ? parent.width : implicitWidth
    implicitHeight: line.implicitHeight + 22
    Accessible.name: dapp.name || ""

    PayLine { shown: !row.first }

    ContextMenuArea { menu: dappMenu }
    Row {
        id: line
        y: 11
        width: parent.width
        spacing: 12
        LogoMark { id: logo; name: row.dapp.name || ""; size: 32; anchors.verticalCenter: parent.verticalCenter }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: line.width - logo.width - tvlColumn.width - connect.width - line.spacing * (tvlColumn.visible ? 3 : 2) - 8
            spacing: 2
            Row {
                spacing: 6
                Text {
                    objectName: "rowName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.dapp.name || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: Theme.text
                    maximumLineCount: 1
                }
                Rectangle {
                    objectName: "newBadge"
                    visible: row.dapp.isNew === true
                    anchors.verticalCenter: parent.verticalCenter
                    width: badge.implicitWidth + 12
                    height: badge.implicitHeight + 2
                    radius: height / 2
                    color: Qt.rgba(241 / 255, 236 / 255, 250 / 255, 1)
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: "New"
                        font.pointSize: Theme.pt(10.5)
                        font.weight: Font.Medium
                        color: Theme.accent
                    }
                }
            }
            Text {
                objectName: "rowSubtitle"
                width: parent.width
                text: row.compact ? (row.dapp.desc || "") : (row.dapp.desc || "") + ", " + (row.dapp.chain || "")
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Item {
            id: tvlColumn
            objectName: "tvlColumn"
            visible: !row.compact
            width: visible ? 170 : 0
            // Never 0 high: the row would not place it, and the buttons would leave the trailing edge.
            height: Math.max(tvlText.implicitHeight, 16)
            anchors.verticalCenter: parent.verticalCenter
            ExploreTVLText {
                id: tvlText
                anchors.right: parent.right
                tvl: row.dapp.tvl || ""
                change: row.dapp.change || ""
                up: row.dapp.up !== false
            }
        }
        ExploreConnectButton {
            id: connect
            anchors.verticalCenter: parent.verticalCenter
            dapp: row.dapp
            outsideText: row.state ? row.state.outsideText : ""
            outsideLabel: row.state ? row.state.outsideLabel(row.dapp.name || "") : ""
            onOpen: if (row.state) row.state.openDapp(row.dapp.name)
            onOpenOutside: Ui.openInBrowser(row.dapp.url)
        }
    }
    ExploreMenu {
        id: dappMenu
        dapp: row.dapp
        outsideText: row.state ? row.state.outsideText : ""
        onOpenInside: if (row.state) row.state.openDapp(row.dapp.name)
        onOpenOutside: Ui.openInBrowser(row.dapp.url)
        onAsk: if (row.state) row.state.askAbout(row.dapp.name)
        onCopy: { Ui.copyText(row.dapp.name); if (row.state) row.state.copied() }
    }
}
