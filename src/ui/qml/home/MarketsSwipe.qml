import QtQuick
import QtQuick.Layouts
import Brisel

// The swipe look: a "Markets" header with the hide button over a sideways strip of four small
// cards (logo and symbol, price, change and a filled sparkline) that comes to rest card by card.
// A click on a card asks for the markets (`open`); a drag scrolls the strip.
Column {
    id: face
    property HomeMarketsFigures figures: null
    property var spark: ({})
    signal hide()
    signal open()
    readonly property var coins: figures ? figures.coins : []

    spacing: 8

    RowLayout {
        x: 4
        width: face.width - 8
        MarketText { text: "Markets"; size: 12; font.weight: Font.Medium; color: Theme.muted }
        Item { Layout.fillWidth: true }
        HideButton { objectName: "swipeHide"; onHide: face.hide() }
    }

    ListView {
        id: strip
        objectName: "swipeStrip"
        width: face.width
        height: contentItem.childrenRect.height
        orientation: ListView.Horizontal
        spacing: 10
        snapMode: ListView.SnapToItem
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: face.coins
        delegate: CardSurface {
            id: card
            required property var modelData
            readonly property color tone: modelData.up ? Theme.green : Theme.red
            width: 148
            height: body.implicitHeight + 24
            MouseArea { anchors.fill: parent; onClicked: face.open() }
            Column {
                id: body
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 4
                Row {
                    spacing: 7
                    MarketLogo { key: card.modelData.logoKey; name: card.modelData.symbol; size: 22 }
                    MarketText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.modelData.symbol
                        size: 13.5
                        font.weight: Font.DemiBold
                    }
                }
                Item { width: 1; height: 6 }
                MarketText { width: body.width; text: card.modelData.price; size: 18; font.weight: Font.DemiBold }
                MarketText { text: card.modelData.change; size: 11.5; font.weight: Font.DemiBold; color: card.tone }
                Item { width: 1; height: 4 }
                LineChart {
                    objectName: "swipeSpark:" + card.modelData.symbol
                    width: body.width
                    height: 32
                    values: face.spark[card.modelData.symbol] || []
                    color: card.tone
                    fill: true
                }
            }
        }
    }
}
