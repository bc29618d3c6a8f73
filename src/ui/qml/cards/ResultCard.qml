import QtQuick
import Brisel

// The receipt of something done: a green check with the title; the key/value lines, or the
// allocation ring with its legend when there is one; the statistics grid; a closing note.
ChatCard {
    id: card
    objectName: "resultCard"
    property var value
    hasHead: true
    head: [
        Icon { name: "checkmark.circle.fill"; size: 15; color: Theme.green; anchors.verticalCenter: parent ? parent.verticalCenter : undefined },
        CardTitle { text: card.value.title; width: Math.min(implicitWidth, card.width - 32 - 25) }
    ]

    Column {
        width: parent.width
        Row {
            visible: card.value.alloc.length > 0
            spacing: 18
            bottomPadding: 8
            width: parent.width
            Donut {
                objectName: "allocRing"
                width: 76
                height: 76
                anchors.verticalCenter: parent.verticalCenter
                parts: card.value.alloc.map(s => ({ fraction: s.fraction, color: s.color }))
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                width: parent.width - 76 - 18
                Repeater {
                    model: card.value.alloc
                    delegate: Item {
                        required property var modelData
                        width: parent.width
                        height: Math.max(sliceLabel.implicitHeight, amount.implicitHeight)
                        Rectangle {
                            width: 8; height: 8; radius: 2
                            anchors.verticalCenter: parent.verticalCenter
                            color: modelData.color
                        }
                        Text {
                            id: sliceLabel
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(13)
                            color: Theme.text
                        }
                        Text {
                            id: amount
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.amount
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(13)
                            color: Theme.muted
                        }
                    }
                }
            }
        }
        Repeater {
            model: card.value.alloc.length > 0 ? [] : card.value.rows
            delegate: TxLine {
                required property var modelData
                width: parent.width
                key: modelData.key
                value: modelData.value
            }
        }
        Item {
            visible: card.value.stats.length > 0
            width: parent.width
            height: visible ? 21 : 0
            Rectangle { y: 10; width: parent.width; height: 1; color: Theme.border }
        }
        KVGrid {
            visible: card.value.stats.length > 0
            width: parent.width
            pairs: card.value.stats
        }
        Text {
            visible: card.value.hasNote
            topPadding: 10
            width: parent.width
            text: card.value.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
    }
}
