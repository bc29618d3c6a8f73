import QtQuick
import Brisel

// One dapp as a tile of the New and Trending grids: logo, name (two lines at most) and category, the
// description (two lines' height always kept), the TVL block with the network, and a full-width
// Open. Under the pointer the border darkens and a soft shadow shows. No New badge here.
Item {
    id: card
    property ExploreState state: null
    property var dapp: ({})
    property bool hover: pointer.hovered

    implicitHeight: column.implicitHeight + 36
    Accessible.name: dapp.name || ""

    Rectangle {
        objectName: "cardShadow"
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        radius: 14
        color: "black"
        opacity: card.hover ? 0.05 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.18); easing.type: Motion.easing(0.85) } }
    }
    Rectangle {
        objectName: "cardFill"
        anchors.fill: parent
        radius: 14
        color: Theme.bg
        border.width: 1
        border.color: card.hover ? Qt.rgba(216 / 255, 216 / 255, 214 / 255, 1) : Theme.border
        Behavior on border.color { ColorAnimation { duration: Motion.duration(0.18) } }
    }
    HoverHandler { id: pointer }
    ContextMenuArea { menu: dappMenu }
    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 10
        Row {
            width: parent.width
            spacing: 10
            LogoMark { id: logo; name: card.dapp.name || ""; size: 36; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - logo.width - 10
                spacing: 1
                Text {
                    objectName: "cardName"
                    width: parent.width
                    text: card.dapp.name || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: Theme.text
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                Text {
                    width: parent.width
                    text: card.dapp.cat || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.hint
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
        Text {
            id: desc
            width: parent.width
            height: Math.max(implicitHeight, twoLines.height * 2 + 2)
            text: card.dapp.desc || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            lineHeightMode: Text.FixedHeight
            lineHeight: twoLines.height + 2
            TextMetrics { id: twoLines; font: desc.font; text: "Ag" }
        }
        Column {
            width: parent.width
            spacing: 2
            ExploreTVLText {
                size: 11.5
                tint: Theme.muted
                tvl: card.dapp.tvl || ""
                change: card.dapp.change || ""
                up: card.dapp.up !== false
            }
            Text {
                width: parent.width
                text: card.dapp.chain || ""
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(11.5)
                color: Theme.hint
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        ExploreConnectButton {
            width: parent.width
            block: true
            dapp: card.dapp
            outsideText: card.state ? card.state.outsideText : ""
            outsideLabel: card.state ? card.state.outsideLabel(card.dapp.name || "") : ""
            onOpen: if (card.state) card.state.openDapp(card.dapp.name)
            onOpenOutside: Ui.openInBrowser(card.dapp.url)
        }
    }
    ExploreMenu {
        id: dappMenu
        dapp: card.dapp
        outsideText: card.state ? card.state.outsideText : ""
        onOpenInside: if (card.state) card.state.openDapp(card.dapp.name)
        onOpenOutside: Ui.openInBrowser(card.dapp.url)
        onAsk: if (card.state) card.state.askAbout(card.dapp.name)
        onCopy: { Ui.copyText(card.dapp.name); if (card.state) card.state.copied() }
    }
}
