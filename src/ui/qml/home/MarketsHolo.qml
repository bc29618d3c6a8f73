import QtQuick
import QtQuick.Layouts
import Brisel

// The holo look: on the pastel wash, the mood as one large signed figure beside its sentence, over
// a row of four white tiles with each major's logo, price and change. It carries its own hide
// button in the top trailing corner.
Item {
    id: face
    property HomeMarketsFigures figures: null
    signal hide()
    readonly property var coins: figures ? figures.coins : []

    implicitHeight: column.implicitHeight + 14 + 16

    HoloWash { anchors.fill: parent; radius: 14 }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }

    Column {
        id: column
        x: 16
        y: 14
        width: face.width - 32
        spacing: 18

        Item {
            width: column.width
            implicitHeight: header.implicitHeight + 18
            height: implicitHeight
            RowLayout {
                id: header
                y: 18
                width: parent.width - 22
                spacing: 8
                Column {
                    Layout.alignment: Qt.AlignBottom
                    Layout.bottomMargin: 8
                    spacing: 4
                    MarketText { text: "Crypto today"; size: 12; font.weight: Font.Medium; color: Theme.muted }
                    MarketText {
                        objectName: "holoMoodWord"
                        text: face.figures ? face.figures.moodWord : ""
                        size: 14.5
                        font.weight: Font.Medium
                    }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                MarketText {
                    objectName: "holoMood"
                    Layout.alignment: Qt.AlignBottom
                    Layout.maximumWidth: header.width * 0.6
                    text: face.figures ? face.figures.moodText : ""
                    size: 54
                    shrink: 0.5
                    font.family: Theme.serifRegular
                    font.letterSpacing: -1
                    color: !face.figures || face.figures.moodUp ? Theme.green : Theme.red
                }
            }
        }

        RowLayout {
            width: column.width
            spacing: 7
            Repeater {
                model: face.coins
                delegate: Rectangle {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: tile.implicitHeight + 26
                    radius: 16
                    color: Qt.rgba(1, 1, 1, 0.78)
                    Column {
                        id: tile
                        y: 13
                        width: parent.width
                        spacing: 6
                        MarketLogo {
                            anchors.horizontalCenter: parent.horizontalCenter
                            key: modelData.logoKey
                            name: modelData.symbol
                            size: 28
                        }
                        MarketText {
                            width: parent.width - 8
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData.price
                            size: 13
                            shrink: 0.7
                            font.weight: Font.DemiBold
                        }
                        MarketText {
                            width: parent.width - 8
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData.change
                            size: 11.5
                            font.weight: Font.DemiBold
                            color: modelData.up ? Theme.green : Theme.red
                        }
                    }
                }
            }
        }
    }

    HideButton {
        objectName: "holoHide"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        onHide: face.hide()
    }
}
