import QtQuick
import QtQuick.Layouts
import Brisel

// A wide holo button that invites the user to a next step: a picture tile, a title and a subtitle on
// one line each, and a round holo button at the trailing end, on a pale surface under a foil. The
// card and its round button both emit `clicked`, each with its own press effect; only the rounded
// rectangle takes clicks. `compact` selects the small size.
Item {
    id: card
    property string image
    property string title
    property string subtitle
    property string symbol
    property bool compact: false
    signal clicked()

    readonly property real tile: compact ? 34 : 44
    readonly property real pad: compact ? 9 : 12
    readonly property real buttonFrame: compact ? 29 : 38
    readonly property real titleSize: compact ? 13 : 14
    readonly property real subtitleSize: compact ? 11.5 : 12.5
    readonly property url picture: Holo.picture(image)

    implicitWidth: row.implicitWidth + 2 * pad
    implicitHeight: row.implicitHeight + 2 * pad

    Item {
        id: face
        anchors.fill: parent
        scale: area.pressed ? 0.94 : 1
        Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

        HoloFoil {
            anchors.fill: parent
            radius: 18
            strength: 0.5
            base0: "white"
            base1: Qt.rgba(247 / 255, 244 / 255, 255 / 255, 1)
            base2: "white"
        }
        MouseArea {
            id: area
            anchors.fill: parent
            containmentMask: QtObject {
                function contains(point: point): bool { return Holo.inside(point, card.width, card.height, 18) }
            }
            onClicked: card.clicked()
        }
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: card.pad
            spacing: card.compact ? 9 : 12

            Rectangle {
                Layout.preferredWidth: card.tile
                Layout.preferredHeight: card.tile
                Layout.alignment: Qt.AlignVCenter
                radius: card.compact ? 10 : 12
                color: Qt.rgba(1, 1, 1, 0.7)
                clip: true
                Image {
                    visible: card.picture.toString() !== ""
                    source: card.picture
                    width: card.tile - 4
                    height: card.tile
                    x: 2
                    y: 3
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
                Icon {
                    visible: card.picture.toString() === ""
                    anchors.centerIn: parent
                    name: "questionmark.square.dashed"
                    size: card.tile * 0.5
                    color: Theme.muted
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: card.compact ? 1 : 2
                Text {
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pointSize: Theme.pt(card.titleSize)
                    font.weight: Font.Medium
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: Theme.pt(card.titleSize * 0.9)
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: card.subtitle
                    textFormat: Text.PlainText
                    color: Theme.muted
                    font.pointSize: Theme.pt(card.subtitleSize)
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: Theme.pt(card.subtitleSize * 0.85)
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            Item {
                Layout.preferredWidth: card.compact ? 4 : 8
                Layout.minimumWidth: card.compact ? 4 : 8
            }
            Item {
                Layout.preferredWidth: card.buttonFrame
                Layout.preferredHeight: card.buttonFrame
                Layout.alignment: Qt.AlignVCenter
                HoloIconButton {
                    anchors.centerIn: parent
                    scale: card.compact ? 0.76 : 1
                    symbol: card.symbol
                    label: card.title
                    onClicked: card.clicked()
                    Accessible.ignored: true
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 1
            border.color: Theme.border
        }
    }

    Accessible.role: Accessible.Button
    Accessible.name: title + ". " + subtitle
    Accessible.onPressAction: card.clicked()
}
