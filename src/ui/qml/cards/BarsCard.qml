import QtQuick
import Brisel

// A titled list of labelled bars measured against the largest value. The bars grow in one after
// another, 0.08 s apart, the first time the card is shown, and never again.
ChatCard {
    id: card
    objectName: "barsCard"
    property var value
    property bool grown: false
    hasHead: true
    head: CardTitle { text: card.value.title; width: Math.min(implicitWidth, card.width - 32) }
    // The growth runs once: later changes of width (a resize, a new payload) take effect at once.
    property bool growing: false
    Component.onCompleted: {
        growing = true
        grown = true
        settle.start()
    }
    Timer {
        id: settle
        interval: Motion.duration(0.7 + 0.08 * card.value.bars.length) + 50
        onTriggered: card.growing = false
    }

    Column {
        width: parent.width
        spacing: 12
        Repeater {
            model: card.value.bars
            delegate: Column {
                id: row
                required property var modelData
                required property int index
                width: parent.width
                spacing: 6
                Item {
                    width: parent.width
                    height: Math.max(label.implicitHeight, display.implicitHeight)
                    Row {
                        spacing: 6
                        width: parent.width - display.implicitWidth - 8
                        clip: true
                        Text {
                            id: label
                            text: row.modelData.label
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.text
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, parent.width - (sub.visible ? sub.implicitWidth + 6 : 0))
                        }
                        Text {
                            id: sub
                            visible: row.modelData.hasSub
                            text: row.modelData.sub
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.hint
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, Math.max(0, parent.width - label.width - 6))
                        }
                    }
                    Text {
                        id: display
                        anchors.right: parent.right
                        text: row.modelData.display
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12.5)
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                }
                Item {
                    width: parent.width
                    height: 4
                    Rectangle { anchors.fill: parent; radius: 2; color: Theme.hover }
                    Rectangle {
                        objectName: "barFill"
                        height: 4
                        radius: 2
                        color: Theme.cardTone(row.modelData.tone)
                        width: CardRules.barWidth(parent.width, row.modelData.value, card.value.barScale, card.grown)
                        Behavior on width {
                            enabled: card.growing
                            SequentialAnimation {
                                PauseAnimation { duration: Motion.duration(0.08 * row.index) }
                                NumberAnimation { duration: Motion.duration(0.7); easing.type: Motion.easing(1) }
                            }
                        }
                    }
                }
            }
        }
    }
}
